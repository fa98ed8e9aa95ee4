import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// A text field of the sign-in family: an optional label above a rounded box
// holding an optional leading icon, the input with its hint, an eye button
// for hidden text and any trailing items (the field's children), and the
// field's error under the box in the error colour.
//
// The box's border turns into the focus ring while the input has keyboard
// focus. The inner items are named after the field: <objectName>Input,
// <objectName>Eye, <objectName>Error.
ColumnLayout {
    id: field

    property string label: ""
    property alias hint: input.placeholderText
    property alias text: input.text
    property string errorText: ""
    property string leadingIcon: ""
    // Hidden text: drawn as "•", with an eye button that asks for a toggle
    // (toggleHidden); `hidden` is the form's state.
    property bool password: false
    property bool hidden: true
    property alias inputMethodHints: input.inputMethodHints
    property alias validator: input.validator
    readonly property alias input: input
    // Items at the end of the box (after the eye button), such as an action.
    default property alias trailing: trailingRow.data

    // Enter or Return in the input.
    signal accepted()
    signal toggleHidden()

    function takeFocus() {
        input.forceActiveFocus(Qt.OtherFocusReason)
    }

    objectName: "authField"
    Layout.fillWidth: true
    spacing: 8

    TovText {
        objectName: field.objectName + "Label"
        Layout.fillWidth: true
        visible: field.label.length > 0
        text: field.label
        textStyle: V6Type.bodyStrong
        wrapMode: Text.Wrap
    }

    Rectangle {
        id: box
        objectName: field.objectName + "Box"
        Layout.fillWidth: true
        implicitHeight: 54
        radius: 14
        color: Theme.surface
        border.width: input.activeFocus ? 2 : 1
        border.color: input.activeFocus ? Theme.focusRing
                    : field.errorText.length > 0 ? Theme.error : Theme.outline

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 6
            spacing: 10

            Icon {
                Layout.alignment: Qt.AlignVCenter
                visible: field.leadingIcon.length > 0
                name: field.leadingIcon
                size: 20
                color: input.activeFocus ? Theme.focusRing : AuthType.actionIcon
            }

            TextField {
                id: input
                objectName: field.objectName + "Input"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.rightMargin: eye.visible || trailingRow.children.length > 0 ? 0 : 10
                leftPadding: 0
                rightPadding: 0
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                background: null
                font: AuthType.fieldText.font
                color: AuthType.fieldText.color
                placeholderTextColor: AuthType.fieldHint.color
                selectionColor: Theme.brand
                selectedTextColor: Theme.onBrand
                selectByMouse: true
                echoMode: field.password && field.hidden ? TextInput.Password : TextInput.Normal
                passwordCharacter: "•"
                readonly property string spokenLabel: field.label.length > 0 ? field.label : field.hint
                Accessible.name: spokenLabel
                // Qt withholds the name of a field that hides what is typed, so
                // a screen reader hears such a field's label in its description.
                Accessible.description: echoMode === TextInput.Normal
                                        ? field.errorText
                                        : [spokenLabel, field.errorText].filter(t => t.length > 0).join(". ")

                onAccepted: field.accepted()
            }

            IconButton {
                id: eye
                objectName: field.objectName + "Eye"
                Layout.alignment: Qt.AlignVCenter
                visible: field.password
                // A click leaves the keyboard in the input; Tab still reaches it.
                focusPolicy: Qt.TabFocus
                iconName: field.hidden ? "eye" : "eye-off"
                iconColor: AuthType.actionIcon
                iconSize: 20
                Accessible.name: field.hidden ? qsTr("Hiện mật khẩu") : qsTr("Ẩn mật khẩu")
                onClicked: field.toggleHidden()
            }

            RowLayout {
                id: trailingRow
                Layout.alignment: Qt.AlignVCenter
                visible: children.length > 0
                spacing: 4
            }
        }
    }

    TovText {
        objectName: field.objectName + "Error"
        Layout.fillWidth: true
        Layout.leftMargin: 4
        visible: field.errorText.length > 0
        text: field.errorText
        textStyle: V6Type.sub
        color: Theme.error
        wrapMode: Text.Wrap
    }
}
