import QtQuick
import QtQuick.Controls
import Tovana

// The layer that shows the registration or reset form over the sign-in
// screen: the screen behind dimmed with the scrim, the form on a card that
// fades in while sliding up from 4 % of its height below its place.
//
// show(component, opener) creates a fresh form item (and with it a fresh form
// object) from `component` and moves the keyboard to its first field. A close
// (Escape, the form's own link, or the form asking for it) first tells the
// navigation that the form is gone, then disposes its form object, so that a
// request finishing later changes nothing and shows no toast; the item is
// destroyed once it has faded out and the keyboard returns to `opener`.
//
// A form item provides `form` (its AuthForm), focusFirstField() and the
// signal dismissRequested().
Popup {
    id: layer

    // The form item on show, null while closed.
    readonly property Item formItem: loader.item
    property Item returnFocusTo: null

    function show(component, opener) {
        if (visible)
            return
        returnFocusTo = opener
        loader.sourceComponent = component
        loader.active = true
        open()
        if (loader.item)
            loader.item.focusFirstField()
    }

    objectName: "authModal"
    anchors.centerIn: parent
    width: parent ? Math.min(parent.width - 32, Theme.contentMaxWidth) : 0
    height: parent ? Math.min(parent.height - 32, loader.implicitHeight) : 0
    padding: 0
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    background: null

    Overlay.modal: Rectangle {
        color: Theme.scrim
        Behavior on opacity { NumberAnimation { duration: Motion.modal; easing.type: Easing.OutCubic } }
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Motion.modal; easing.type: Easing.OutCubic }
        NumberAnimation {
            target: slide; property: "y"; from: layer.height * 0.04; to: 0
            duration: Motion.modal; easing.type: Easing.OutCubic
        }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Motion.modal; easing.type: Easing.OutCubic }
        NumberAnimation {
            target: slide; property: "y"; from: 0; to: layer.height * 0.04
            duration: Motion.modal; easing.type: Easing.OutCubic
        }
    }

    onAboutToHide: {
        const item = loader.item
        if (item) {
            Navigator.leave(item)
            item.form.dispose()
        }
    }

    onClosed: {
        loader.active = false
        loader.sourceComponent = null
        const target = returnFocusTo
        returnFocusTo = null
        if (target)
            target.forceActiveFocus(Qt.OtherFocusReason)
    }

    Connections {
        target: loader.item
        ignoreUnknownSignals: true
        function onDismissRequested() { layer.close() }
    }
    Connections {
        target: loader.item ? loader.item.form : null
        function onCloseRequested() { layer.close() }
    }

    // The card and the form, sliding together.
    Item {
        id: content
        anchors.fill: parent
        readonly property var window: Window.window

        transform: Translate { id: slide }

        ShadowFrame {
            anchors.fill: parent
            shadow: V6Shadow.soft
            radius: card.radius
        }

        Rectangle {
            id: card
            anchors.fill: parent
            radius: 24
            color: Theme.surface
            border.width: 1
            border.color: Theme.outline
        }

        Flickable {
            id: flick
            objectName: "authModalFlickable"
            anchors.fill: parent
            clip: true
            contentWidth: width
            contentHeight: loader.height
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds

            ScrollBar.vertical: ScrollBar {
                policy: flick.contentHeight > flick.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            }

            Loader {
                id: loader
                width: flick.width
                active: false
            }
        }

        // The item that takes keyboard focus in the form is scrolled into view.
        Connections {
            target: layer.visible ? content.window : null
            function onActiveFocusItemChanged() {
                const item = content.window.activeFocusItem
                if (!item || !loader.item || flick.contentHeight <= flick.height)
                    return
                for (let p = item.parent; p; p = p.parent) {
                    if (p === loader.item) {
                        const margin = 16
                        const r = item.mapToItem(loader, 0, 0)
                        const bottom = Math.max(0, flick.contentHeight - flick.height)
                        if (r.y - margin < flick.contentY)
                            flick.contentY = Math.max(0, r.y - margin)
                        else if (r.y + item.height + margin > flick.contentY + flick.height)
                            flick.contentY = Math.min(bottom, r.y + item.height + margin - flick.height)
                        return
                    }
                }
            }
        }
    }
}
