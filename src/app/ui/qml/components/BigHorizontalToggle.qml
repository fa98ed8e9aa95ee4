import QtQuick
import Tovana

// The connection switch: a wide track with a round knob, right and in the
// success colour with a glow when `value` is true, left on a neutral track
// when false. It keeps no state of its own: `value` is bound by the caller,
// and a tap, Enter or Space calls action(!value) — only when an action is
// given and the switch is not `busy` (a brand arc then turns around the mark).
Item {
    id: toggle

    property bool value: false
    property bool busy: false
    property var action: null
    property string accessibleName: ""

    readonly property bool actionable: typeof action === "function" && !busy
    readonly property real inset: 6
    readonly property real knobSize: height - 2 * inset

    objectName: "bigToggle"
    implicitWidth: 220
    implicitHeight: 88
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.checkable: true
    Accessible.checked: value
    Accessible.focusable: true
    Accessible.onPressAction: activate()
    Accessible.onToggleAction: activate()

    function activate() {
        if (actionable)
            action(!value)
    }

    // Glow around the track when on.
    ShadowFrame {
        objectName: "toggleGlow"
        anchors.fill: track
        radius: track.radius
        color: Qt.rgba(Theme.success.r, Theme.success.g, Theme.success.b, 0.22)
        blur: 16
        offsetY: 0
        opacity: toggle.value ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: Motion.toggle } }
    }

    Rectangle {
        id: track
        objectName: "toggleTrack"
        anchors.fill: parent
        radius: height / 2
        color: Theme.neutralTrack

        Rectangle {
            objectName: "toggleTrackOn"
            anchors.fill: parent
            radius: parent.radius
            color: Theme.success
            opacity: toggle.value ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Motion.toggle } }
        }
    }

    Item {
        id: knob
        objectName: "toggleKnob"
        width: toggle.knobSize
        height: toggle.knobSize
        y: toggle.inset
        x: toggle.value ? toggle.width - width - toggle.inset : toggle.inset
        Behavior on x { NumberAnimation { duration: Motion.toggle; easing.type: Easing.InOutCubic } }

        ShadowFrame {
            anchors.fill: parent
            radius: width / 2
            shadow: V6Shadow.card
        }

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.onBrand
        }

        Image {
            objectName: "toggleMark"
            anchors.centerIn: parent
            width: Math.round(parent.width * 0.52)
            height: width
            source: Assets.brand(toggle.value ? "tovana-mark-color" : "tovana-mark-black")
            sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
            sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
            fillMode: Image.PreserveAspectFit
            smooth: true
        }

        // The progress arc: a quarter-turn of brand colour that keeps turning.
        Canvas {
            id: arc
            objectName: "toggleBusyArc"
            anchors.fill: parent
            anchors.margins: 5
            visible: toggle.busy
            readonly property color stroke: Theme.brand
            onStrokeChanged: requestPaint()
            onWidthChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                const line = 4
                const r = Math.min(width, height) / 2 - line / 2
                ctx.lineWidth = line
                ctx.lineCap = "round"
                ctx.strokeStyle = stroke
                ctx.beginPath()
                ctx.arc(width / 2, height / 2, r, 0, Math.PI * 0.6)
                ctx.stroke()
            }

            RotationAnimation on rotation {
                running: toggle.busy && toggle.visible
                loops: Animation.Infinite
                from: 0
                to: 360
                duration: Motion.spin
            }
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        cursorShape: toggle.actionable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: toggle.activate()
    }

    Keys.onPressed: event => {
        if (event.isAutoRepeat)
            return
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            toggle.activate()
        }
    }

    FocusRing {
        targetRadius: track.radius
        gap: 4
    }
}
