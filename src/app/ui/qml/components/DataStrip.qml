import QtQuick
import Tovana

// A bordered card of statistics side by side: `model` is a list of
// { value, label, icon } (icon optional). The cells share the width equally,
// with a one-pixel divider between two of them.
Rectangle {
    id: strip

    property var model: []

    readonly property int count: cells.count
    readonly property real cellWidth: count > 0 ? (width - 2 * border.width - (count - 1)) / count : 0

    objectName: "dataStrip"
    implicitWidth: 320
    implicitHeight: row.implicitHeight + 2 * border.width
    radius: 16
    color: Theme.surface
    border.width: 1
    border.color: Theme.outline

    Row {
        id: row
        x: strip.border.width
        y: Math.round((strip.height - height) / 2)
        spacing: 1

        Repeater {
            id: cells
            model: strip.model
            delegate: StripCell {
                required property var modelData
                width: strip.cellWidth
                value: modelData.value !== undefined ? String(modelData.value) : ""
                label: modelData.label !== undefined ? String(modelData.label) : ""
                icon: modelData.icon ? String(modelData.icon) : ""
            }
        }
    }

    Repeater {
        model: Math.max(0, strip.count - 1)
        delegate: Rectangle {
            required property int index
            objectName: "stripDivider"
            x: strip.border.width + (index + 1) * strip.cellWidth + index
            y: 12
            width: 1
            height: strip.height - 24
            color: Theme.outline
        }
    }
}
