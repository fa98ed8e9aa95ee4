import QtQuick
import QtQuick.Controls
import Tovana

// One short message at the top of the window, without a close button.
Item {
    id: toast

    readonly property Theme theme: AppModel.theme
    property string text: ""
    property int kind: Toaster.Info
    property int maxLines: 1

    implicitHeight: card.implicitHeight
    visible: opacity > 0
    opacity: 0

    function show(message, messageKind, durationMs, lines) {
        text = message
        kind = messageKind
        maxLines = lines
        hideTimer.interval = durationMs
        opacity = 1
        hideTimer.restart()
    }

    function dismiss() {
        hideTimer.stop()
        opacity = 0
    }

    Behavior on opacity { NumberAnimation { duration: 150 } }

    Timer {
        id: hideTimer
        onTriggered: toast.dismiss()
    }

    Rectangle {
        id: card
        width: parent.width
        implicitHeight: row.implicitHeight + 24
        radius: 14
        color: toast.theme.surface
        border.color: toast.theme.outline
        border.width: 1

        Row {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            x: 14
            width: parent.width - 28
            spacing: 10

            Rectangle {
                id: badge
                width: 22
                height: 22
                radius: 11
                anchors.verticalCenter: parent.verticalCenter
                color: toast.kind === Toaster.Err ? toast.theme.error
                     : toast.kind === Toaster.Success ? toast.theme.success
                     : toast.theme.textSecondary
                Text {
                    anchors.centerIn: parent
                    text: toast.kind === Toaster.Err ? "\u2715" : toast.kind === Toaster.Success ? "\u2713" : "i"
                    color: toast.kind === Toaster.Err ? toast.theme.onAccent : "white"
                    font.pixelSize: 13
                    font.weight: Font.Black
                }
            }

            Label {
                width: row.width - badge.width - row.spacing
                anchors.verticalCenter: parent.verticalCenter
                text: toast.text
                color: toast.theme.text
                font.pixelSize: 14
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                maximumLineCount: toast.maxLines
                elide: Text.ElideRight
            }
        }
    }
}
