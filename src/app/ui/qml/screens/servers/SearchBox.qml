import QtQuick
import QtQuick.Controls
import Tovana

// The search box of the server list: a search icon and a one-line text field.
Rectangle {
    id: box

    property alias text: input.text
    property alias hint: input.placeholderText
    readonly property alias field: input

    // Down arrow, and Enter or Return, in the field.
    signal downPressed()
    signal accepted()

    implicitHeight: 48
    radius: 14
    color: Theme.surface
    border.width: input.activeFocus ? 2 : 1
    border.color: input.activeFocus ? Theme.focusRing : Theme.outline

    Icon {
        id: searchIcon
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        color: Theme.textSecondary
        size: 18
    }

    TextField {
        id: input
        objectName: "searchField"
        // The page opens with the search focused: typing filters at once.
        focus: true
        anchors.left: searchIcon.right
        anchors.leftMargin: 6
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        font: V6Type.body.font
        color: Theme.text
        placeholderTextColor: Theme.textSecondary
        selectionColor: Theme.brand
        selectedTextColor: Theme.onBrand
        selectByMouse: true
        inputMethodHints: Qt.ImhNoPredictiveText
        background: null
        Accessible.name: placeholderText
        Keys.onDownPressed: box.downPressed()
        onAccepted: box.accepted()
    }
}
