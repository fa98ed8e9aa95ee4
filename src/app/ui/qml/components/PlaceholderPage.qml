import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// A screen that is not built yet: its name and a way back.
Page {
    id: page

    property var model: null
    property string heading: ""
    property string note: ""
    readonly property Theme theme: AppModel.theme

    background: Rectangle { color: page.theme.background }

    header: ToolBar {
        background: Item {}
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            ToolButton {
                visible: Navigator.depth > 1
                text: "\u2039"
                font.pixelSize: 26
                onClicked: Navigation.goBack()
            }
            Label {
                Layout.fillWidth: true
                text: "Tovana"
                color: page.theme.text
                font.pixelSize: 17
                font.weight: Font.ExtraBold
                horizontalAlignment: Text.AlignHCenter
            }
            Item { implicitWidth: 40 }
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 12

        BrandMark {
            Layout.alignment: Qt.AlignHCenter
            size: 64
        }
        Label {
            Layout.fillWidth: true
            text: page.heading
            color: page.theme.text
            font.pixelSize: 22
            font.weight: Font.Black
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            visible: text.length > 0
            text: page.note
            color: page.theme.textSecondary
            font.pixelSize: 15
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
