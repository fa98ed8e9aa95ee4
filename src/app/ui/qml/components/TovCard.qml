import QtQuick
import QtQuick.Layouts
import Tovana

// A rounded box with a thin border and an optional shadow. Its children are
// laid out in a column inside `padding`, `spacing` apart.
//
// With an `action` (a function) the whole card is a button: it takes
// keyboard focus, shows a short press highlight and runs the action on a
// click, Enter or Space. Without one it takes no mouse or key input at all.
Item {
    id: card

    default property alias content: column.data
    property real padding: 16
    property alias spacing: column.spacing
    property color background: Theme.surface
    property color borderColor: Theme.outline
    property bool shadow: false
    property var action: null
    property real radius: 16
    // Read by assistive technology when the card is a button.
    property string accessibleName: ""

    readonly property bool actionable: typeof action === "function"
    readonly property bool pressed: mouse.pressed || keyPressed
    property bool keyPressed: false

    objectName: "card"
    implicitWidth: column.implicitWidth + 2 * padding
    implicitHeight: column.implicitHeight + 2 * padding
    activeFocusOnTab: actionable

    Accessible.role: actionable ? Accessible.Button : Accessible.Grouping
    Accessible.name: accessibleName
    Accessible.focusable: actionable
    Accessible.onPressAction: activate()

    function activate() {
        if (actionable)
            action()
    }

    ShadowFrame {
        anchors.fill: parent
        visible: card.shadow
        shadow: V6Shadow.card
        radius: card.radius
    }

    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: card.background
        border.width: 1
        border.color: card.borderColor
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: card.padding
        spacing: 0
    }

    Rectangle {
        anchors.fill: parent
        radius: card.radius
        color: Theme.pressOverlay
        opacity: card.pressed ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Motion.press } }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: card.actionable
        cursorShape: Qt.PointingHandCursor
        onClicked: card.activate()
    }

    Keys.enabled: actionable
    Keys.onPressed: event => {
        if (event.isAutoRepeat)
            return
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            card.activate()
        } else if (event.key === Qt.Key_Space) {
            event.accepted = true
            card.keyPressed = true
        }
    }
    Keys.onReleased: event => {
        if (event.key === Qt.Key_Space && !event.isAutoRepeat && card.keyPressed) {
            event.accepted = true
            card.keyPressed = false
            card.activate()
        }
    }
    onActiveFocusChanged: if (!activeFocus) keyPressed = false

    FocusRing {
        targetRadius: card.radius
    }
}
