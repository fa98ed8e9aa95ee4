import QtQuick
import Tovana

// A decorative ruler across the full width: thin brand ticks every 8 px,
// centred as a group; every fifth tick is full height and stronger, the
// others half height and fainter.
Item {
    id: ruler

    readonly property real pitch: 8
    readonly property real tickWidth: 1
    readonly property int count: width >= tickWidth ? Math.floor((width - tickWidth) / pitch) + 1 : 0
    readonly property real start: Math.floor((width - ((count - 1) * pitch + tickWidth)) / 2)

    objectName: "tickRow"
    implicitHeight: 14
    Accessible.ignored: true

    Repeater {
        model: ruler.count
        delegate: Rectangle {
            required property int index
            readonly property bool major: index % 5 === 0
            objectName: "tick"
            x: ruler.start + index * ruler.pitch
            y: Math.round((ruler.height - height) / 2)
            width: ruler.tickWidth
            height: major ? ruler.height : Math.round(ruler.height / 2)
            color: Theme.brandText
            opacity: major ? 0.55 : 0.25
        }
    }
}
