import QtQuick
import Tovana

// The home screen's data strip: connection time, download and upload side by
// side, the values in the mono face over their labels. The values share one
// size, fitted once to the widest text a cell can hold, so that changing
// figures never move or resize anything; the download arrow is in the
// success colour, the upload arrow in the accent colour.
Rectangle {
    id: strip

    property string clockValue: "00:00:00"
    property string downloadValue: "--"
    property string uploadValue: "--"

    readonly property real cellPadding: 8
    readonly property real cellWidth: (width - 2 * border.width - 2) / 3
    // The widest value: a byte count just under the next unit, or 100 hours.
    readonly property string widestValue: "1024.00 MB"
    readonly property real valueScale: Math.min(1, (cellWidth - 2 * cellPadding) / Math.max(1, valueMetrics.advanceWidth(widestValue)))
    readonly property font valueFont: Qt.font({
        family: V6Type.statValue.font.family,
        weight: V6Type.statValue.font.weight,
        pixelSize: Math.max(1, Math.floor(V6Type.statValue.font.pixelSize * valueScale))
    })

    implicitWidth: 320
    implicitHeight: row.implicitHeight + 2 * border.width
    radius: 16
    color: Theme.surface
    border.width: 1
    border.color: Theme.outline

    FontMetrics {
        id: valueMetrics
        font: V6Type.statValue.font
    }

    FontMetrics {
        id: fittedMetrics
        font: strip.valueFont
    }

    component StatCell: Item {
        id: cell

        property string value: ""
        property string label: ""
        property string icon: ""
        property color iconColor: Theme.textSecondary

        width: strip.cellWidth
        implicitHeight: column.implicitHeight + 2 * 14

        Accessible.role: Accessible.StaticText
        Accessible.name: label + ": " + value

        Column {
            id: column
            anchors.centerIn: parent
            width: cell.width - 2 * strip.cellPadding
            spacing: 4

            TovText {
                objectName: cell.objectName + "Value"
                width: parent.width
                height: Math.ceil(fittedMetrics.height)
                textStyle: V6Type.statValue
                font: strip.valueFont
                text: cell.value
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                maximumLineCount: 1
                elide: Text.ElideRight
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 4

                Icon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: cell.icon
                    color: cell.iconColor
                    size: 13
                    strokeWidth: 3
                }

                TovText {
                    objectName: cell.objectName + "Label"
                    anchors.verticalCenter: parent.verticalCenter
                    textStyle: V6Type.statLabel
                    text: cell.label
                    maximumLineCount: 1
                }
            }
        }
    }

    Row {
        id: row
        x: strip.border.width
        y: strip.border.width
        spacing: 1

        StatCell {
            objectName: "statClock"
            value: strip.clockValue
            label: qsTr("THỜI GIAN")
            icon: "clock"
        }

        StatCell {
            objectName: "statDownload"
            value: strip.downloadValue
            label: qsTr("TẢI XUỐNG")
            icon: "arrow-down"
            iconColor: Theme.success
        }

        StatCell {
            objectName: "statUpload"
            value: strip.uploadValue
            label: qsTr("TẢI LÊN")
            icon: "arrow-up"
            iconColor: Theme.accent
        }
    }

    Repeater {
        model: 2
        delegate: Rectangle {
            required property int index
            x: strip.border.width + (index + 1) * strip.cellWidth + index
            y: 12
            width: 1
            height: strip.height - 24
            color: Theme.outline
        }
    }
}
