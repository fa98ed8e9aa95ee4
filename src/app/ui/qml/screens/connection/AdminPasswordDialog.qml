import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// The administrator password dialog of TUN mode ("Yêu cầu quyền truy cập").
// The window's root hosts one: it attaches itself to PasswordPrompt and shows
// the SudoPasswordDialog the prompt asks with, until the prompt lets it go.
//
// Modal and not closed by a tap beside it; Escape is "Huỷ" (not while
// checking). The password exists only in the field while the dialog is open:
// the field is cleared when the state object finishes or clears its text,
// and the whole content is destroyed once the dialog has closed.
Popup {
    id: dialog

    // The state object being shown; null while nothing is asked.
    readonly property SudoPasswordDialog prompt: PasswordPrompt.dialog
    readonly property bool checking: prompt !== null && prompt.checking

    objectName: "adminPasswordDialog"
    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: parent ? Math.min(parent.width - 32, 420) : 0
    height: parent ? Math.min(parent.height - 32, implicitHeight) : 0
    padding: 0
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.NoAutoClose
    background: null

    Overlay.modal: Rectangle { color: Theme.scrim }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Motion.modal; easing.type: Easing.OutCubic }
    }

    function follow() {
        if (prompt) {
            content.active = true
            open()
        } else {
            close()
        }
    }

    Component.onCompleted: {
        PasswordPrompt.attach(dialog)
        follow()
    }
    Component.onDestruction: PasswordPrompt.detach(dialog)
    onPromptChanged: follow()
    onOpened: if (content.item) content.item.focusField()
    onClosed: {
        // The field, its text and its undo history go with the content.
        if (content.item)
            content.item.clearField()
        content.active = false
        // Closed by something else than the state object: no answer.
        if (prompt)
            PasswordPrompt.dismiss()
    }

    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight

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

        Loader {
            id: content
            objectName: "adminPasswordContent"
            anchors.fill: parent
            active: false
            sourceComponent: AdminPasswordForm {
                prompt: dialog.prompt
            }
        }
    }
}
