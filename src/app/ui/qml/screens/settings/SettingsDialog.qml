import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// A small dialog in the middle of the window over the dimmed screen: a card
// holding its children in a column. It closes on Escape and on a tap outside
// it, and gives the keyboard back to the item that had it before.
Popup {
    id: dialog

    default property alias content: column.data
    property real cardPadding: 22
    property Item returnFocusTo: null
    // Takes the keyboard once the dialog is open.
    property Item initialFocus: null

    anchors.centerIn: Overlay.overlay
    parent: Overlay.overlay
    width: parent ? Math.min(parent.width - 48, 400) : 0
    height: parent ? Math.min(parent.height - 48, column.implicitHeight + 2 * cardPadding) : 0
    padding: 0
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: null

    Overlay.modal: Rectangle {
        objectName: "dialogScrim"
        color: Theme.scrim
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Motion.modal; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: 0.96; to: 1; duration: Motion.modal; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Motion.modal; easing.type: Easing.OutCubic }
    }

    // Kept in a Connections so that a dialog may add its own handlers.
    Connections {
        target: dialog
        function onAboutToShow() {
            const overlay = dialog.parent
            const window = overlay ? overlay.Window.window : null
            dialog.returnFocusTo = window ? window.activeFocusItem : null
        }
        function onOpened() {
            if (dialog.initialFocus)
                dialog.initialFocus.forceActiveFocus(Qt.TabFocusReason)
        }
        function onClosed() {
            const target = dialog.returnFocusTo
            dialog.returnFocusTo = null
            if (target)
                target.forceActiveFocus(Qt.OtherFocusReason)
        }
    }

    contentItem: Item {
        ShadowFrame {
            anchors.fill: parent
            shadow: V6Shadow.soft
            radius: card.radius
        }

        Rectangle {
            id: card
            anchors.fill: parent
            radius: 22
            color: Theme.surface
            border.width: 1
            border.color: Theme.outline
        }

        Flickable {
            id: flick
            anchors.fill: parent
            anchors.margins: dialog.cardPadding
            clip: contentHeight > height
            contentWidth: width
            contentHeight: column.implicitHeight
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: column
                width: flick.width
                spacing: 12
            }
        }
    }
}
