import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// The first route: the product and a loading line while the start decides
// where to go.
Page {
    id: page

    property var model: null
    readonly property Theme theme: AppModel.theme

    background: Rectangle {
        color: page.theme.background
        Behavior on color { ColorAnimation { duration: 200 } }
    }

    header: ToolBar {
        background: Item {}
        Label {
            anchors.centerIn: parent
            text: "Tovana"
            color: page.theme.text
            font.pixelSize: 17
            font.weight: Font.ExtraBold
        }
    }

    StartScreenModel {
        id: flow
    }

    // The start waits for the first frame on screen.
    Connections {
        target: page.Window.window
        enabled: !flow.started
        function onFrameSwapped() { flow.start() }
    }

    ColumnLayout {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -24
        spacing: 0

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 112
            implicitHeight: 112
            radius: 31
            color: page.theme.dark ? "#101828" : "white"
            border.color: page.theme.outlineFaint
            border.width: 1

            BrandMark {
                anchors.centerIn: parent
                size: 84
            }
        }

        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 22
            text: AppModel.appName
            color: page.theme.text
            font.pixelSize: 30
            font.weight: Font.Black
            font.letterSpacing: 0.5
        }

        Label {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 36
            text: S.loading
            color: page.theme.textSecondary
            font.pixelSize: 15
            font.weight: Font.Medium
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            implicitWidth: 36
            implicitHeight: 36
            running: true
            palette.dark: page.theme.brand
        }
    }
}
