import QtQuick
import Tovana

// A pill of two or three labels, the selected one drawn white on the brand
// red. A tap on a label reports its position through selected(); the
// selection itself is the caller's (`currentIndex`), and the highlight moves
// to it over Motion.selection. With keyboard focus, Left and Right choose the
// neighbour, Space and Enter the next label.
Rectangle {
    id: segment

    property var labels: []
    property int currentIndex: 0
    property string accessibleName: ""
    property real inset: 3

    signal selected(int index)

    readonly property int count: labels.length
    readonly property real cellWidth: count > 0 ? (width - 2 * inset) / count : 0

    implicitWidth: count * (widest() + 16) + 2 * inset
    implicitHeight: Math.ceil(metrics.height) + 14
    radius: height / 2
    color: Theme.background
    border.width: 1
    border.color: Theme.outline
    activeFocusOnTab: enabled

    Accessible.role: Accessible.PageTabList
    Accessible.name: accessibleName
    Accessible.description: currentIndex >= 0 && currentIndex < count ? labels[currentIndex] : ""

    FontMetrics {
        id: metrics
        font: V6Type.sub.font
    }

    function widest() {
        let w = 0
        for (let i = 0; i < count; ++i)
            w = Math.max(w, metrics.advanceWidth(labels[i]))
        return Math.ceil(w)
    }

    function choose(index) {
        if (enabled && index >= 0 && index < count)
            selected(index)
    }

    Rectangle {
        objectName: "segmentHighlight"
        x: segment.inset + segment.currentIndex * segment.cellWidth
        y: segment.inset
        width: segment.cellWidth
        height: segment.height - 2 * segment.inset
        radius: height / 2
        color: Theme.brand
        visible: segment.currentIndex >= 0 && segment.currentIndex < segment.count

        Behavior on x { NumberAnimation { duration: Motion.selection; easing.type: Easing.OutCubic } }
    }

    Row {
        x: segment.inset
        y: segment.inset

        Repeater {
            model: segment.labels
            delegate: Item {
                id: cell
                required property int index
                required property string modelData
                objectName: segment.objectName + "_" + index
                width: segment.cellWidth
                height: segment.height - 2 * segment.inset

                TovText {
                    anchors.centerIn: parent
                    textStyle: V6Type.sub
                    color: cell.index === segment.currentIndex ? Theme.onBrand : Theme.text
                    text: cell.modelData
                    maximumLineCount: 1

                    Behavior on color { ColorAnimation { duration: Motion.selection } }
                }

                MouseArea {
                    anchors.fill: parent
                    enabled: segment.enabled
                    cursorShape: Qt.PointingHandCursor
                    onClicked: segment.choose(cell.index)
                }
            }
        }
    }

    Keys.onPressed: event => {
        switch (event.key) {
        case Qt.Key_Left:
            choose(currentIndex - 1)
            break
        case Qt.Key_Right:
            choose(currentIndex + 1)
            break
        case Qt.Key_Space:
        case Qt.Key_Return:
        case Qt.Key_Enter:
            if (count > 0)
                choose((currentIndex + 1) % count)
            break
        default:
            return
        }
        event.accepted = true
    }

    FocusRing {
        targetRadius: segment.radius
    }
}
