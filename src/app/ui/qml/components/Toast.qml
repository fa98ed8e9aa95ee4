import QtQuick
import Tovana

// One short message at the top of the window, without a close button: the
// kind's icon and the bold text on the card surface, cut with an ellipsis
// after `maxLines` lines. A new show replaces the message at once; the toast
// fades in and out. Place it at the top centre; its width is the most it
// takes, the card hugs shorter texts.
Item {
    id: toast

    property string text: ""
    property int kind: Toaster.Info
    property int maxLines: 1

    objectName: "toast"
    implicitWidth: 380
    implicitHeight: card.height
    opacity: 0
    visible: opacity > 0

    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    function show(message, messageKind, durationMs, lines) {
        text = message
        kind = messageKind
        maxLines = Math.max(1, lines)
        hideTimer.interval = durationMs
        opacity = 1
        hideTimer.restart()
    }

    function dismiss() {
        hideTimer.stop()
        opacity = 0
    }

    Behavior on opacity { NumberAnimation { duration: Motion.toastFade } }

    Timer {
        id: hideTimer
        onTriggered: toast.dismiss()
    }

    ShadowFrame {
        anchors.fill: card
        shadow: V6Shadow.soft
        radius: card.radius
    }

    Rectangle {
        id: card
        objectName: "toastCard"
        readonly property real hPadding: 14
        readonly property real vPadding: 12
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(toast.width, icon.width + 10 + message.implicitWidth + 2 * hPadding)
        height: Math.max(icon.height, message.height) + 2 * vPadding
        radius: 14
        color: Theme.surface
        border.width: 1
        border.color: Theme.outline

        Icon {
            id: icon
            objectName: "toastIcon"
            x: card.hPadding
            y: card.vPadding + Math.max(0, (Math.min(message.height, message.lineHeightPx) - height) / 2)
            size: 20
            name: toast.kind === Toaster.Err ? "circle-x"
                : toast.kind === Toaster.Success ? "circle-check" : "info"
            color: toast.kind === Toaster.Err ? Theme.error
                 : toast.kind === Toaster.Success ? Theme.success : Theme.textSecondary
        }

        TovText {
            id: message
            objectName: "toastText"
            readonly property real lineHeightPx: fontMetrics.height
            x: icon.x + icon.width + 10
            y: card.vPadding
            width: card.width - x - card.hPadding
            textStyle: V6Type.bodyStrong
            color: Theme.text
            text: toast.text
            wrapMode: Text.Wrap
            maximumLineCount: toast.maxLines
            elide: Text.ElideRight

            FontMetrics {
                id: fontMetrics
                font: message.font
            }
        }
    }
}
