import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// The content of the administrator password dialog, bound to a
// SudoPasswordDialog: title, text, the password field (lock icon, "•" echo,
// the hint, the error under it), the grey note, "Huỷ" and "Cho phép".
// Enter in the field is "Cho phép"; Escape is "Huỷ"; while the password is
// checked both buttons are disabled and "Cho phép" shows a progress ring.
//
// The typed text lives in the field only: each edit is handed to the state
// object, and the field is emptied when the state object finishes or clears
// its text.
ColumnLayout {
    id: form

    property SudoPasswordDialog prompt: null
    readonly property bool checking: prompt !== null && prompt.checking
    readonly property string errorText: prompt !== null ? prompt.errorText : ""

    function focusField() {
        input.forceActiveFocus(Qt.OtherFocusReason)
    }
    function clearField() {
        input.clear()
    }
    function submit() {
        if (prompt && !prompt.checking)
            prompt.accept()
    }
    function cancel() {
        if (prompt && !prompt.checking)
            prompt.cancel()
    }

    objectName: "adminPasswordForm"
    implicitWidth: 380
    spacing: 0

    Keys.onEscapePressed: event => {
        event.accepted = true
        form.cancel()
    }

    Connections {
        target: form.prompt
        function onTextChanged() {
            if (form.prompt.text.length === 0 && input.length > 0)
                input.clear()
        }
        function onFinished() {
            input.clear()
        }
        function onErrorTextChanged() {
            // A refused password: the field is ready for the next try.
            if (form.prompt.errorText.length > 0) {
                form.focusField()
                input.selectAll()
            }
        }
    }

    Rectangle {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 24
        implicitWidth: 52
        implicitHeight: 52
        radius: 26
        color: Theme.brandSoft

        Icon {
            anchors.centerIn: parent
            name: "shield"
            color: Theme.brandText
            size: 26
        }
    }

    TovText {
        objectName: "adminPasswordTitle"
        Layout.fillWidth: true
        Layout.topMargin: 14
        Layout.leftMargin: 22
        Layout.rightMargin: 22
        textStyle: V6Type.title
        text: form.prompt ? form.prompt.title : ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    TovText {
        objectName: "adminPasswordMessage"
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.leftMargin: 22
        Layout.rightMargin: 22
        textStyle: V6Type.body
        color: Theme.textSecondary
        text: form.prompt ? form.prompt.message : ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    Rectangle {
        id: box
        objectName: "adminPasswordBox"
        Layout.fillWidth: true
        Layout.topMargin: 18
        Layout.leftMargin: 22
        Layout.rightMargin: 22
        implicitHeight: 54
        radius: 14
        color: Theme.surface
        border.width: input.activeFocus ? 2 : 1
        border.color: input.activeFocus ? Theme.focusRing
                    : form.errorText.length > 0 ? Theme.error : Theme.outline

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 10

            Icon {
                objectName: "adminPasswordLock"
                Layout.alignment: Qt.AlignVCenter
                name: "lock"
                size: 20
                color: input.activeFocus ? Theme.focusRing : AuthType.actionIcon
            }

            TextField {
                id: input
                objectName: "adminPasswordInput"
                Layout.fillWidth: true
                Layout.fillHeight: true
                leftPadding: 0
                rightPadding: 0
                topPadding: 0
                bottomPadding: 0
                verticalAlignment: TextInput.AlignVCenter
                background: null
                font: AuthType.fieldText.font
                color: AuthType.fieldText.color
                placeholderText: form.prompt ? form.prompt.hint : ""
                placeholderTextColor: AuthType.fieldHint.color
                selectionColor: Theme.brand
                selectedTextColor: Theme.onBrand
                echoMode: TextInput.Password
                passwordCharacter: "•"
                inputMethodHints: Qt.ImhHiddenText | Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                readOnly: form.checking
                focus: true
                Accessible.name: placeholderText
                // Qt withholds the name of a password field; a screen reader
                // hears its label in the description.
                Accessible.description: [placeholderText, form.errorText].filter(t => t.length > 0).join(". ")

                onTextEdited: if (form.prompt) form.prompt.setText(text)
                onAccepted: form.submit()
            }
        }
    }

    TovText {
        objectName: "adminPasswordError"
        Layout.fillWidth: true
        Layout.topMargin: 8
        Layout.leftMargin: 26
        Layout.rightMargin: 22
        visible: form.errorText.length > 0
        textStyle: V6Type.sub
        color: Theme.error
        text: form.errorText
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    TovText {
        objectName: "adminPasswordNote"
        Layout.fillWidth: true
        Layout.topMargin: 12
        Layout.leftMargin: 22
        Layout.rightMargin: 22
        textStyle: V6Type.sub
        text: form.prompt ? form.prompt.note : ""
        wrapMode: Text.Wrap
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 20
        Layout.leftMargin: 22
        Layout.rightMargin: 22
        Layout.bottomMargin: 22
        spacing: 12

        OutlineButton {
            objectName: "adminPasswordCancel"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: form.prompt ? form.prompt.cancelLabel : ""
            enabled: !form.checking
            onClicked: form.cancel()
        }

        PrimaryButton {
            id: acceptButton
            objectName: "adminPasswordAccept"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: form.prompt ? form.prompt.acceptLabel : ""
            enabled: !form.checking
            onClicked: form.submit()

            // A progress ring in place of the label while checking.
            contentItem: Item {
                implicitWidth: acceptLabel.implicitWidth
                implicitHeight: acceptLabel.implicitHeight

                TovText {
                    id: acceptLabel
                    anchors.fill: parent
                    textStyle: acceptButton.textStyle
                    color: acceptButton.labelColor
                    text: acceptButton.text
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    visible: !form.checking
                }

                BusyArc {
                    objectName: "adminPasswordChecking"
                    anchors.centerIn: parent
                    size: 20
                    color: acceptButton.labelColor
                    visible: form.checking
                }
            }
        }
    }
}
