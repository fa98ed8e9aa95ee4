import QtQuick
import Tovana

// The bar of the account card: filled to `value` (0..1), or, when
// `indeterminate`, a short segment sweeping across the track.
Rectangle {
    id: bar

    property real value: 0
    property bool indeterminate: false

    objectName: "planBar"
    implicitWidth: 200
    implicitHeight: 6
    radius: height / 2
    color: Theme.outlineFaint
    clip: true

    Accessible.role: Accessible.ProgressBar

    Rectangle {
        objectName: "planBarFill"
        visible: !bar.indeterminate && width > 0
        width: Math.round(bar.width * Math.max(0, Math.min(1, bar.value)))
        height: bar.height
        radius: bar.radius
        color: Theme.brand
    }

    Rectangle {
        id: sweep
        objectName: "planBarSweep"
        visible: bar.indeterminate
        width: Math.round(bar.width * 0.3)
        height: bar.height
        radius: bar.radius
        color: Theme.brand
        opacity: 0.85

        NumberAnimation on x {
            running: bar.indeterminate && bar.visible
            loops: Animation.Infinite
            from: -sweep.width
            to: bar.width
            duration: Motion.pulse
            easing.type: Easing.InOutQuad
        }
    }
}
