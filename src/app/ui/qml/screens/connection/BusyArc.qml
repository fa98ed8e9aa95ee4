import QtQuick
import Tovana

// A small progress ring: an arc of `color` that keeps turning while visible,
// as on the connection switch. `size` pixels square.
Item {
    id: ring

    property color color: Theme.brand
    property int size: 20
    property real lineWidth: Math.max(2, Math.round(size / 9))

    objectName: "busyArc"
    implicitWidth: size
    implicitHeight: size

    Accessible.role: Accessible.Animation
    Accessible.name: qsTr("Đang xử lý")

    Canvas {
        id: arc
        anchors.fill: parent
        readonly property color stroke: ring.color
        onStrokeChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const r = Math.min(width, height) / 2 - ring.lineWidth / 2
            if (r <= 0)
                return
            ctx.lineWidth = ring.lineWidth
            ctx.lineCap = "round"
            ctx.strokeStyle = stroke
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, Math.PI * 1.4)
            ctx.stroke()
        }

        RotationAnimation on rotation {
            running: ring.visible
            loops: Animation.Infinite
            from: 0
            to: 360
            duration: Motion.spin
        }
    }
}
