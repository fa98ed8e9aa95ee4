import QtQuick
import QtQuick.Controls
import Tovana

// A square button of the server list's header showing one icon: plain
// (outlined surface) or filled in the brand colour.
AbstractButton {
    id: control

    property string iconName: ""
    property bool filled: false
    property real radius: 12

    implicitWidth: 44
    implicitHeight: 44
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.onPressAction: clicked()

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: control.radius
        color: control.filled ? Theme.brand : Theme.surface
        border.width: control.filled ? 0 : 1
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
            targetRadius: control.radius
        }
    }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: control.iconName
            color: control.filled ? Theme.onBrand : Theme.text
            size: 20
        }
    }
}
