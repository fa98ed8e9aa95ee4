import QtQuick
import QtQuick.Controls
import Tovana

// A square icon button with rounded corners on the card surface, as the home
// header's menu button.
AbstractButton {
    id: control

    property string iconName: ""

    implicitWidth: 44
    implicitHeight: 44
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 12
        color: Theme.surface
        border.width: 1
        border.color: Theme.outline

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.pressOverlay
            opacity: control.down || control.hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Motion.press } }
        }

        FocusRing {
            target: control
            targetRadius: 12
        }
    }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: control.iconName
            color: Theme.text
            size: 22
        }
    }
}
