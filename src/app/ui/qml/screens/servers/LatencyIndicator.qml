import QtQuick
import Tovana

// The latency state of one server, 24 x 24: nothing while unknown, a turning
// open arc while its probe runs, else a dot in the status colour over a ring
// that grows and fades. Animations run only while `active`; a new state
// starts its own animation from the beginning.
Item {
    id: indicator

    property int latencyState: ServerListModel.Unknown
    property color dotColor: Theme.success
    property bool active: true

    readonly property bool loading: latencyState === ServerListModel.Loading
    readonly property bool hasDot: latencyState === ServerListModel.Good
                                   || latencyState === ServerListModel.Slow
                                   || latencyState === ServerListModel.Timeout

    implicitWidth: 24
    implicitHeight: 24

    onLatencyStateChanged: restart()
    onActiveChanged: restart()

    function restart() {
        spin.stop()
        arc.rotation = 0
        pulse.stop()
        ring.scale = 1
        ring.opacity = 0.5
        if (!active)
            return
        if (loading)
            spin.start()
        else if (hasDot)
            pulse.start()
    }

    Component.onCompleted: restart()

    // 72 % of a circle, stroke 2, round caps.
    Canvas {
        id: arc
        objectName: "latencyArc"
        anchors.fill: parent
        visible: indicator.loading
        opacity: Theme.dark ? 0.45 : 0.25
        renderStrategy: Canvas.Immediate
        property color stroke: Theme.text
        onStrokeChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.lineWidth = 2
            ctx.lineCap = "round"
            ctx.strokeStyle = stroke
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2 - 3, 0, 2 * Math.PI * 0.72)
            ctx.stroke()
        }

        NumberAnimation {
            id: spin
            target: arc
            property: "rotation"
            from: 0
            to: 360
            duration: Motion.spin
            loops: Animation.Infinite
        }
    }

    Item {
        objectName: "latencyDot"
        anchors.fill: parent
        visible: indicator.hasDot

        Rectangle {
            id: ring
            anchors.centerIn: parent
            width: 10
            height: 10
            radius: 5
            color: "transparent"
            border.width: 1.5
            border.color: indicator.dotColor
            opacity: 0.5
        }

        // The dot's own soft glow.
        Rectangle {
            anchors.centerIn: parent
            width: 16
            height: 16
            radius: 8
            color: indicator.dotColor
            opacity: 0.22
        }

        Rectangle {
            anchors.centerIn: parent
            width: 10
            height: 10
            radius: 5
            color: indicator.dotColor
            border.width: 1
            border.color: Theme.onBrand
        }

        ParallelAnimation {
            id: pulse
            loops: Animation.Infinite
            NumberAnimation { target: ring; property: "scale"; from: 1; to: 2.6; duration: Motion.pulse; easing.type: Easing.OutCubic }
            NumberAnimation { target: ring; property: "opacity"; from: 0.5; to: 0; duration: Motion.pulse; easing.type: Easing.OutCubic }
        }
    }
}
