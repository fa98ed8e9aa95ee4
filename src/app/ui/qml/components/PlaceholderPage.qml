import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// A screen whose content comes later: its name and a way back.
Page {
    id: page

    property var model: null
    property string heading: ""
    property string note: ""

    background: Rectangle { color: Theme.background }

    header: Item {
        implicitHeight: 56
        IconButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: Navigator.depth > 1
            iconName: "chevron-left"
            Accessible.name: qsTr("Quay lại")
            onClicked: Navigation.goBack()
        }
        TovText {
            anchors.centerIn: parent
            text: "Tovana"
            textStyle: V6Type.title
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        spacing: 12

        TovLogo {
            Layout.alignment: Qt.AlignHCenter
            kind: TovLogo.Tile
            size: 72
        }
        TovText {
            Layout.fillWidth: true
            text: page.heading
            textStyle: V6Type.h2
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        TovText {
            Layout.fillWidth: true
            visible: text.length > 0
            text: page.note
            textStyle: V6Type.sub
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
