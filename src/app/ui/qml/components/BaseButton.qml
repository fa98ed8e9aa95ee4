import QtQuick
import QtQuick.Controls
import Tovana

// What the product's buttons share: a rounded face, a label in a text style,
// a short press highlight, Enter as well as Space, the focus ring, and a busy
// state (70 % opacity, pulsing dots instead of the label, clicks ignored
// while the button keeps its focus).
AbstractButton {
    id: button

    property bool busy: false
    property color fill: "transparent"
    property color borderColor: "transparent"
    property real borderWidth: 0
    property color labelColor: Theme.text
    property TextStyle textStyle: V6Type.action
    property real radius: 14

    objectName: "button"
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 8
    horizontalPadding: 20
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    opacity: busy ? 0.7 : enabled ? 1 : 0.5

    Accessible.role: Accessible.Button
    Accessible.name: text

    contentItem: Item {
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        TovText {
            id: label
            objectName: "buttonLabel"
            anchors.fill: parent
            textStyle: button.textStyle
            color: button.labelColor
            text: button.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            visible: !button.busy
        }

        Row {
            objectName: "buttonBusy"
            anchors.centerIn: parent
            spacing: 6
            visible: button.busy

            Repeater {
                model: 3
                delegate: Rectangle {
                    id: dot
                    required property int index
                    width: 8
                    height: 8
                    radius: 4
                    color: button.labelColor
                    opacity: 0.35

                    SequentialAnimation {
                        running: button.busy && button.visible
                        loops: Animation.Infinite
                        PauseAnimation { duration: dot.index * Motion.busyPulse / 3 }
                        NumberAnimation { target: dot; property: "opacity"; to: 1; duration: Motion.busyPulse / 2 }
                        NumberAnimation { target: dot; property: "opacity"; to: 0.35; duration: Motion.busyPulse / 2 }
                        PauseAnimation { duration: (2 - dot.index) * Motion.busyPulse / 3 }
                    }
                }
            }
        }
    }

    background: Rectangle {
        implicitHeight: 52
        radius: button.radius
        color: button.fill
        border.width: button.borderWidth
        border.color: button.borderColor

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.pressOverlay
            opacity: button.pressed ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Motion.press } }
        }

        FocusRing {
            target: button
            targetRadius: button.radius
        }
    }

    // Busy: neither the mouse nor the keys get through.
    MouseArea {
        parent: button
        anchors.fill: parent
        enabled: button.busy
        acceptedButtons: Qt.AllButtons
        z: 1000
    }

    Keys.onPressed: event => {
        const activates = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
        if (button.busy && (activates || event.key === Qt.Key_Space)) {
            event.accepted = true
        } else if (activates && !event.isAutoRepeat) {
            event.accepted = true
            button.clicked()
        }
    }
    Keys.onReleased: event => {
        if (button.busy && event.key === Qt.Key_Space)
            event.accepted = true
    }
}
