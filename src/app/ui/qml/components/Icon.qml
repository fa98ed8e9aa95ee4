import QtQuick
import Tovana

// One icon of the bundled set (Assets.icon()), drawn in `color`, `size` pixels square.
Image {
    property string name
    property color color
    property int size: 20
    // 0: the icon's own stroke width.
    property int strokeWidth: 0

    width: size
    height: size
    sourceSize: Qt.size(size, size)
    fillMode: Image.PreserveAspectFit
    smooth: true
    source: name.length > 0 ? Assets.icon(name, color, strokeWidth) : ""
}
