import QtQuick
import QtQuick.Layouts
import Tovana

// A thin line between two rows of a settings card, starting under the rows' text.
Rectangle {
    objectName: "rowDivider"
    Layout.fillWidth: true
    Layout.leftMargin: 62
    implicitHeight: 1
    color: Theme.outlineFaint
}
