import QtQuick
import QtQuick.Controls
import Tovana

// The first route: a loading line while the start decides where to go.
Page {
    id: page
    objectName: "startScreen"

    property var model: null

    background: Rectangle { color: Theme.background }

    header: Item {
        implicitHeight: 56
        TovText {
            anchors.centerIn: parent
            text: "Tovana"
            textStyle: V6Type.title
        }
    }

    StartScreenModel {
        id: flow
    }

    // The wait starts once the first frame is on screen.
    Connections {
        target: page.Window.window
        enabled: !flow.started && page.visible
        function onFrameSwapped() { flow.start() }
    }

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -28
        spacing: 16

        TovText {
            objectName: "loadingText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: S.loading
            textStyle: V6Type.sub
        }

        BusyIndicator {
            objectName: "loadingIndicator"
            anchors.horizontalCenter: parent.horizontalCenter
            implicitWidth: 40
            implicitHeight: 40
            running: page.visible
            palette.dark: Theme.brand
            Accessible.name: S.loading
        }
    }
}
