import QtQuick
import QtQuick.Controls
import Tovana

ApplicationWindow {
    id: window

    readonly property Theme theme: AppModel.theme

    width: 420
    height: 760
    minimumWidth: 360
    minimumHeight: 560
    visible: true
    title: "Tovana"
    locale: Qt.locale(AppModel.effectiveLocale)
    font.family: theme.fontFamily
    color: theme.background
    Behavior on color { ColorAnimation { duration: 200 } }

    palette {
        window: window.theme.background
        windowText: window.theme.text
        base: window.theme.surface
        text: window.theme.text
        button: window.theme.surface
        buttonText: window.theme.text
        highlight: window.theme.brand
        highlightedText: window.theme.onBrand
        dark: window.theme.brand
        mid: window.theme.outline
        light: window.theme.surface
        placeholderText: window.theme.textSecondary
        toolTipBase: window.theme.surface
        toolTipText: window.theme.text
    }

    menuBar: MenuBar {
        Menu {
            title: qsTr("&File")
            Action {
                text: qsTr("&Quit Tovana")
                shortcut: StandardKey.Quit
                onTriggered: Qt.quit()
            }
        }
        Menu {
            title: qsTr("&Window")
            Action {
                text: qsTr("&Close")
                shortcut: StandardKey.Close
                onTriggered: window.close()
            }
        }
        Menu {
            title: qsTr("&Help")
            Action {
                text: qsTr("&About Tovana")
                onTriggered: Navigation.goAboutPage()
            }
        }
    }

    StackView {
        id: stack
        objectName: "routeStack"
        anchors.fill: parent
        onDepthChanged: Navigator.depth = depth
    }

    Connections {
        target: Navigator
        function onPushRequested(screen, properties, model) {
            Navigator.adopt(stack.push(screen, properties), model)
        }
        function onReplaceRequested(screen, properties, model) {
            Navigator.adopt(stack.replace(screen, properties), model)
        }
        function onPopRequested() {
            stack.pop()
        }
    }

    Toast {
        id: toast
        objectName: "toast"
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 32, 380)
        z: 100
    }

    Connections {
        target: Toaster
        function onShowRequested(text, kind, durationMs, maxLines) {
            toast.show(text, kind, durationMs, maxLines)
        }
        function onDismissRequested() {
            toast.dismiss()
        }
    }
}
