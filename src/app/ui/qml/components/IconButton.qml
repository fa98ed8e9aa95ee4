import QtQuick
import QtQuick.Controls
import Tovana

// A round button showing one icon; keyboard and screen-reader friendly.
AbstractButton {
    id: control

    property string iconName: ""
    property color iconColor: Theme.text
    property int iconSize: 22

    implicitWidth: 40
    implicitHeight: 40
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: width / 2
        color: control.down ? Theme.pressOverlay : control.hovered ? Theme.pressOverlay : "transparent"
        border.width: control.visualFocus ? 2 : 0
        border.color: Theme.focusRing
    }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: control.iconName
            color: control.enabled ? control.iconColor : Theme.textSecondary
            size: control.iconSize
        }
    }
}
