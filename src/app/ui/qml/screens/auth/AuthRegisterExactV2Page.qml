import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// The registration form, shown by the sign-in screen's modal layer. Each
// opening creates this item and its own RegisterForm.
Page {
    id: page
    objectName: "registerForm"

    readonly property alias form: form

    // "Đăng nhập ngay": the layer closes the form.
    signal dismissRequested()

    function focusFirstField() {
        emailField.takeFocus()
    }

    padding: 24
    background: null

    RegisterForm {
        id: form
    }

    // The page's one content item: the page takes its implicit size.
    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        TovText {
            objectName: "registerTitle"
            Layout.fillWidth: true
            text: qsTr("Đăng ký tài khoản")
            textStyle: AuthType.h2
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 6

            TovText {
                height: signInLink.height
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Đã có tài khoản? ")
                textStyle: AuthType.sub
            }

            TextButton {
                id: signInLink
                objectName: "registerSignInLink"
                horizontalPadding: 4
                text: qsTr("Đăng nhập ngay")
                textStyle: AuthType.link
                onClicked: page.dismissRequested()
            }
        }

        AuthField {
            id: emailField
            objectName: "registerEmail"
            Layout.topMargin: 20
            label: qsTr("Email")
            hint: qsTr("Vui lòng nhập email")
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            text: form.email
            errorText: form.emailError
            onTextChanged: form.email = text
            onAccepted: passwordField.takeFocus()
        }

        AuthField {
            id: passwordField
            objectName: "registerPassword"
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
            objectName: "registerConfirm"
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
            onAccepted: inviteField.takeFocus()
        }

        AuthField {
            id: inviteField
            objectName: "registerInvite"
            Layout.topMargin: 14
            label: qsTr("Mã mời")
            hint: qsTr("Vui lòng nhập mã mời (không bắt buộc)")
            inputMethodHints: Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            text: form.inviteCode
            onTextChanged: form.inviteCode = text
            onAccepted: form.registerAccount()
        }

        AuthCheckBox {
            objectName: "termsCheck"
            Layout.fillWidth: true
            Layout.topMargin: 16
            checked: form.termsAccepted
            text: qsTr("Tôi đã đọc và đồng ý ")
            linkText: qsTr("Điều khoản dịch vụ")
            onToggled: form.termsAccepted = checked
        }

        PrimaryButton {
            objectName: "registerButton"
            Layout.fillWidth: true
            Layout.topMargin: 20
            text: qsTr("ĐĂNG KÝ")
            busy: form.busy
            onClicked: form.registerAccount()
        }
    }
}
