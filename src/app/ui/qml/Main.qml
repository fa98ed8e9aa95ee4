import QtQuick
import QtQuick.Controls
import Tovana

ApplicationWindow {
    id: window
    objectName: "mainWindow"

    width: 420
    height: 780
    minimumWidth: 360
    minimumHeight: 600
    visible: true
    title: "Tovana"
    locale: Qt.locale(AppModel.effectiveLocale)
    font.family: Theme.fontFamily
    font.pixelSize: V6Type.body.font.pixelSize
    color: Theme.background

    palette {
        window: Theme.background
        windowText: Theme.text
        base: Theme.surface
        alternateBase: Theme.background
        text: Theme.text
        button: Theme.surface
        buttonText: Theme.text
        highlight: Theme.brand
        highlightedText: Theme.onBrand
        dark: Theme.brand
        mid: Theme.outline
        midlight: Theme.outlineFaint
        light: Theme.surface
        shadow: Theme.outline
        placeholderText: Theme.textSecondary
        toolTipBase: Theme.surface
        toolTipText: Theme.text
    }

    Component.onCompleted: WindowPlacement.restore(window)
    onClosing: WindowPlacement.save(window)

    menuBar: MenuBar {
        id: menus
        objectName: "menuBar"
        font: V6Type.sub.font
        background: Rectangle {
            implicitHeight: 28
            color: Theme.surface
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.outline
            }
        }

        Menu {
            title: qsTr("Tovana")
            Action {
                objectName: "menuAbout"
                text: qsTr("About Tovana")
                onTriggered: Navigation.goAboutPage()
            }
            MenuSeparator {}
            Action {
                objectName: "menuQuit"
                text: qsTr("Quit Tovana")
                shortcut: StandardKey.Quit
                onTriggered: Qt.quit()
            }
        }
        Menu {
            title: qsTr("Window")
            Action {
                objectName: "menuClose"
                text: qsTr("Close Window")
                shortcut: StandardKey.Close
                onTriggered: window.close()
            }
        }
    }

    StackView {
        id: stack
        objectName: "routeStack"
        anchors.fill: parent
        focus: true
        onDepthChanged: Navigator.depth = depth
        onCurrentItemChanged: if (currentItem) currentItem.forceActiveFocus()

        pushEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Motion.page; easing.type: Easing.OutCubic }
            NumberAnimation { property: "x"; from: stack.width * 0.08; to: 0; duration: Motion.page; easing.type: Easing.OutCubic }
        }
        pushExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Motion.page }
        }
        popEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Motion.page }
        }
        popExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Motion.page; easing.type: Easing.OutCubic }
            NumberAnimation { property: "x"; from: 0; to: stack.width * 0.08; duration: Motion.page; easing.type: Easing.OutCubic }
        }
        replaceEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Motion.page; easing.type: Easing.OutCubic }
        }
        replaceExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Motion.page }
        }
    }

    Connections {
        target: Navigator
        function onPushRequested(screen, properties, model) {
            Navigator.adopt(stack.push(screen, properties), model)
        }
        function onReplaceRequested(screen, properties, model) {
            Navigator.leave(stack.currentItem)
            Navigator.adopt(stack.replace(screen, properties), model)
        }
        function onReplaceAllRequested(screen, properties, model) {
            for (let i = 0; i < stack.depth; ++i)
                Navigator.leave(stack.get(i, StackView.DontLoad))
            Navigator.adopt(stack.replace(null, screen, properties), model)
        }
        function onPopRequested() {
            Navigator.leave(stack.currentItem)
            stack.pop()
        }
    }

    // TUN mode's administrator password dialog, asked for by PasswordPrompt.
    AdminPasswordDialog {}

    // Above every layer, modal forms and sheets included.
    Toast {
        id: toast
        objectName: "toast"
        parent: Overlay.overlay
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width - 32, 400)
        z: 1000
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
