import QtQuick
import Tovana

// An on/off switch that shows `checked` and keeps no state of its own: a
// tap, Space or Enter reports the wanted value through toggled(), and the
// caller's binding moves the knob (so a refused change snaps back).
Item {
    id: control

    property bool checked: false
    property string accessibleName: ""

    signal toggled(bool value)

    implicitWidth: 46
    implicitHeight: 28
    activeFocusOnTab: enabled
    opacity: enabled ? 1 : 0.5

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.name: accessibleName
    Accessible.onPressAction: toggle()
    Accessible.onToggleAction: toggle()

    function toggle() {
        if (enabled)
            toggled(!checked)
    }

    Rectangle {
        objectName: "switchTrack"
        anchors.fill: parent
        radius: height / 2
        color: control.checked ? Theme.brand : Theme.neutralTrack

        Behavior on color { ColorAnimation { duration: Motion.selection } }
    }

    Rectangle {
        objectName: "switchKnob"
        width: control.height - 6
        height: width
        radius: width / 2
        y: 3
        x: control.checked ? control.width - width - 3 : 3
        color: Theme.onBrand

        Behavior on x { NumberAnimation { duration: Motion.selection; easing.type: Easing.OutCubic } }
    }

    MouseArea {
        anchors.fill: parent
        anchors.margins: -6
        enabled: control.enabled
        cursorShape: Qt.PointingHandCursor
        onClicked: control.toggle()
    }

    Keys.onPressed: event => {
        if (event.isAutoRepeat)
            return
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            control.toggle()
        }
    }

    FocusRing {
        targetRadius: control.height / 2
    }
}
