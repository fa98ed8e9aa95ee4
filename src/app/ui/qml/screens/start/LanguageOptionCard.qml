import QtQuick
import QtQuick.Layouts
import Tovana

// One language on the language screen: its name over a second line and a
// round mark, filled when selected.
TovCard {
    id: card

    property string name: ""
    property string secondLine: ""
    property bool selected: false

    shadow: !selected
    borderColor: selected ? Theme.brand : Theme.outline
    background: selected ? Theme.selectedTint : Theme.surface
    Accessible.name: name
    Accessible.checkable: true
    Accessible.checked: selected

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            TovText {
                Layout.fillWidth: true
                text: card.name
                textStyle: V6Type.bodyStrong
                elide: Text.ElideRight
            }
            TovText {
                Layout.fillWidth: true
                text: card.secondLine
                textStyle: V6Type.sub
                elide: Text.ElideRight
            }
        }

        Rectangle {
            objectName: "selectionMark"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 22
            implicitHeight: 22
            radius: 11
            color: card.selected ? Theme.brand : "transparent"
            border.width: card.selected ? 0 : 2
            border.color: Theme.textSecondary
            Behavior on color { ColorAnimation { duration: Motion.selection } }

            Rectangle {
                anchors.centerIn: parent
                width: 8
                height: 8
                radius: 4
                color: Theme.onBrand
                visible: card.selected
            }
        }
    }
}
