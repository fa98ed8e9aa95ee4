import QtQuick
import Tovana

// A drop shadow drawn as a core and a few rings of fading colour around a
// rounded box. Put it behind the box with the box's geometry; it paints only
// outside the box's outline (plus the core that the offset uncovers), so it
// renders the same with every scene-graph backend.
Item {
    id: frame

    // V6Shadow.card or V6Shadow.soft; colour, blur and offset can also be
    // given one by one (a glow is a shadow without offset).
    property ShadowStyle shadow: null
    property color color: shadow ? shadow.color : "transparent"
    property real blur: shadow ? shadow.blur : 0
    property real offsetY: shadow ? shadow.offsetY : 0
    // Corner radius of the box.
    property real radius: 0

    readonly property int rings: Math.max(3, Math.min(12, Math.round(blur / 1.5)))
    readonly property real step: blur / rings

    // Under the box; shows where the offset moves it past the box's edge.
    Rectangle {
        width: frame.width
        height: frame.height
        y: frame.offsetY
        radius: frame.radius
        color: frame.color
        opacity: 0.6
    }

    Repeater {
        model: frame.blur > 0 ? frame.rings : 0
        delegate: Rectangle {
            required property int index
            readonly property real spread: frame.step * (index + 1)
            x: -spread
            y: frame.offsetY - spread
            width: frame.width + 2 * spread
            height: frame.height + 2 * spread
            radius: frame.radius + spread
            color: "transparent"
            border.width: frame.step + 0.5
            border.color: frame.color
            // Fades out faster than linearly: no visible steps at the edge.
            opacity: Math.pow((frame.rings - index) / (frame.rings + 1), 2) * 0.9
        }
    }
}
