import QtQuick
import QtQuick.Controls
import Tovana

// A square button of the server list's header showing one icon: plain
// (outlined surface) or filled in the brand colour. A checkable one shows its
// checked state with a brand border, a tint and a brand icon. `hint`, when
// set, shows as a tooltip while the pointer rests on it or it has the
// keyboard focus.
AbstractButton {
    id: control

    property string iconName: ""
    property bool filled: false
    property real radius: 12
    property string hint: ""

    implicitWidth: 44
    implicitHeight: 44
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.checkable: control.checkable
    Accessible.checked: control.checked
    Accessible.description: control.hint
    Accessible.onPressAction: control.activate()

    ToolTip.text: control.hint
    ToolTip.visible: control.hint.length > 0 && (control.hovered || control.visualFocus)

    Keys.onReturnPressed: control.activate()
    Keys.onEnterPressed: control.activate()

    // A click: checkable buttons change state first, as a pointer click does.
    function activate() {
        if (control.checkable) {
            control.checked = !control.checked
            control.toggled()
        }
        control.clicked()
    }

    background: Rectangle {
        radius: control.radius
        color: control.filled ? Theme.brand : (control.checked ? Theme.selectedTint : Theme.surface)
        border.width: control.filled ? 0 : (control.checked ? 2 : 1)
        border.color: control.checked ? Theme.brand : Theme.outline
        Behavior on color { ColorAnimation { duration: Motion.selection } }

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
            color: control.filled ? Theme.onBrand : (control.checked ? Theme.brand : Theme.text)
            size: 20
        }
    }
}
