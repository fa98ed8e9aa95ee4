import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// The password reset form, shown by the sign-in screen's modal layer: a
// verification code sent to the e-mail (then a cooldown before the next one)
// and the new password. Each opening creates this item and its own
// ResetPasswordForm.
Page {
    id: page
    objectName: "resetForm"

    readonly property alias form: form

    // "Quay lại đăng nhập": the layer closes the form.
    signal dismissRequested()

    function focusFirstField() {
        emailField.takeFocus()
    }

    padding: 24
    background: null

    ResetPasswordForm {
        id: form
    }

    // The page's one content item: the page takes its implicit size.
    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        TovText {
            objectName: "resetTitle"
            Layout.fillWidth: true
            text: qsTr("Lấy lại mật khẩu")
            textStyle: AuthType.h2
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        TextButton {
            objectName: "resetSignInLink"
            Layout.topMargin: 4
            Layout.leftMargin: -4
            horizontalPadding: 4
            text: qsTr("Quay lại đăng nhập")
            textStyle: AuthType.link
            onClicked: page.dismissRequested()
        }

        AuthField {
            id: emailField
            objectName: "resetEmail"
            Layout.topMargin: 16
            label: qsTr("Email")
            hint: qsTr("Vui lòng nhập email")
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            text: form.email
            errorText: form.emailError
            onTextChanged: form.email = text
            onAccepted: codeField.takeFocus()
        }

        AuthField {
            id: codeField
            objectName: "resetCode"
            Layout.topMargin: 14
            label: qsTr("Mã xác minh")
            hint: qsTr("Vui lòng nhập mã xác minh")
            inputMethodHints: Qt.ImhDigitsOnly
            validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
            text: form.code
            errorText: form.codeError
            onTextChanged: form.code = text
            onAccepted: passwordField.takeFocus()

            Rectangle {
                implicitWidth: 1
                implicitHeight: 24
                color: Theme.outline
            }

            TextButton {
                objectName: "sendCodeButton"
                Layout.minimumWidth: 88
                text: form.sendCodeLabel
                textStyle: AuthType.link
                enabled: form.canSendCode
                busy: form.sendingCode
                onClicked: form.sendEmailCode()
            }
        }

        AuthField {
            id: passwordField
            objectName: "resetPassword"
            Layout.topMargin: 14
            label: qsTr("Mật khẩu")
            hint: qsTr("Vui lòng nhập mật khẩu")
            password: true
            hidden: form.passwordHidden
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            text: form.password
            errorText: form.passwordError
            onTextChanged: form.password = text
            onToggleHidden: form.passwordHidden = !form.passwordHidden
            onAccepted: confirmField.takeFocus()
        }

        AuthField {
            id: confirmField
            objectName: "resetConfirm"
            Layout.topMargin: 14
            label: qsTr("Xác nhận mật khẩu")
            hint: qsTr("Vui lòng xác nhận mật khẩu")
            password: true
            hidden: form.confirmHidden
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            text: form.confirmPassword
            errorText: form.confirmError
            onTextChanged: form.confirmPassword = text
            onToggleHidden: form.confirmHidden = !form.confirmHidden
            onAccepted: form.resetPassword()
        }

        PrimaryButton {
            objectName: "resetButton"
            Layout.fillWidth: true
            Layout.topMargin: 20
            text: qsTr("XÁC NHẬN")
            busy: form.busy
            onClicked: form.resetPassword()
        }
    }
}
