import QtQuick
import Tovana

// The outline around the item that has keyboard focus. Put it inside the
// item: it follows the parent's shape (radius plus the gap) and shows while
// the parent has focus from the keyboard (`visualFocus` of a control, else
// `activeFocus`).
Rectangle {
    id: ring

    // The item whose focus is shown; the parent by default.
    property Item target: parent
    // Space between the item's edge and the ring.
    property real gap: 3
    // Corner radius of the item itself.
    property real targetRadius: target && target.radius !== undefined ? target.radius : 0

    readonly property bool shown: target !== null
                                  && (target.visualFocus !== undefined ? target.visualFocus
                                                                       : target.activeFocus)

    x: -gap
    y: -gap
    width: target ? target.width + 2 * gap : 0
    height: target ? target.height + 2 * gap : 0
    radius: targetRadius > 0 ? targetRadius + gap : 0
    color: "transparent"
    border.width: 2
    border.color: Theme.focusRing
    visible: shown
    z: 100
}
