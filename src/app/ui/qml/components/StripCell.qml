import QtQuick
import Tovana

// One cell of a DataStrip: the optional icon and the value (shrunk to fit
// the cell's width) over the label, centred. Its height never depends on the
// value, so changing figures do not move the layout.
Item {
    id: cell

    property string value: ""
    property string label: ""
    // A lucide icon name, or empty.
    property string icon: ""
    property real padding: 8

    objectName: "stripCell"
    implicitWidth: 96
    implicitHeight: column.implicitHeight + 2 * 14

    Accessible.role: Accessible.StaticText
    Accessible.name: label + ": " + value

    FontMetrics {
        id: valueMetrics
        font: V6Type.statValue.font
    }

    Column {
        id: column
        anchors.centerIn: parent
        width: cell.width - 2 * cell.padding
        spacing: 2

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4

            Icon {
                objectName: "stripCellIcon"
                anchors.verticalCenter: parent.verticalCenter
                visible: cell.icon.length > 0
                name: cell.icon
                color: Theme.textSecondary
                size: 16
            }

            TovText {
                id: valueText
                objectName: "stripCellValue"
                width: Math.min(implicitWidth, column.width - (cell.icon.length > 0 ? 20 : 0))
                height: Math.ceil(valueMetrics.height)
                textStyle: V6Type.statValue
                text: cell.value
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                maximumLineCount: 1
            }
        }

        TovText {
            objectName: "stripCellLabel"
            width: column.width
            textStyle: V6Type.statLabel
            text: cell.label
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
