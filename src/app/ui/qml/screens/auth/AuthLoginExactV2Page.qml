import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// Sign-in: the e-mail and password (starting with the stored ones), the
// result line of the last attempt, and the ways to the registration and
// password reset forms, which open as modal layers over this screen.
Page {
    id: page
    objectName: "signInScreen"

    property var model: null
    readonly property alias form: form
    // The registration or reset form while one is open, else null.
    readonly property alias modalForm: modal.formItem

    background: Rectangle { color: Theme.background }

    SignInForm {
        id: form
    }

    AuthExactShellV2 {
        anchors.fill: parent
        scrollable: true
        naturalHeight: true
        margin: 24

        Item { Layout.fillHeight: true; Layout.minimumHeight: 12 }

        TovLogo {
            Layout.alignment: Qt.AlignHCenter
            kind: TovLogo.Tile
            size: 76
        }

        TovText {
            objectName: "signInTitle"
            Layout.fillWidth: true
            Layout.topMargin: 28
            text: qsTr("Welcome!")
            textStyle: AuthType.h1
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        TovText {
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: qsTr("Đăng nhập để khám phá thế giới của bạn.")
            textStyle: AuthType.sub
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        AuthField {
            id: emailField
            objectName: "signInEmail"
            Layout.topMargin: 32
            hint: qsTr("Email")
            leadingIcon: "mail"
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
            text: form.email
            errorText: form.emailError
            input.focus: true
            onTextChanged: form.email = text
            onAccepted: passwordField.takeFocus()
        }

        AuthField {
            id: passwordField
            objectName: "signInPassword"
            Layout.topMargin: 14
            hint: qsTr("Mật khẩu")
            leadingIcon: "lock"
            password: true
            hidden: form.passwordHidden
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            text: form.password
            errorText: form.passwordError
            onTextChanged: form.password = text
            onToggleHidden: form.togglePasswordHidden()
            onAccepted: form.submit()
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 10
            spacing: 12

            TovText {
                objectName: "signInResult"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: form.resultText
                textStyle: V6Type.bodyStrong
                color: form.resultSuccess ? Theme.successText : Theme.error
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            TextButton {
                id: forgotLink
                objectName: "forgotPasswordLink"
                Layout.alignment: Qt.AlignTop | Qt.AlignRight
                horizontalPadding: 6
                text: qsTr("Quên mật khẩu?")
                textStyle: AuthType.link
                onClicked: modal.show(forgotComponent, forgotLink)
            }
        }

        PrimaryButton {
            objectName: "signInButton"
            Layout.fillWidth: true
            Layout.topMargin: 16
            text: qsTr("ĐĂNG NHẬP")
            busy: form.busy
            onClicked: form.submit()
        }

        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 14
            spacing: 0

            TovText {
                Layout.preferredHeight: registerLink.height
                verticalAlignment: Text.AlignVCenter
                text: qsTr("Chưa có tài khoản? ")
                textStyle: AuthType.sub
            }

            TextButton {
                id: registerLink
                objectName: "registerLink"
                Layout.alignment: Qt.AlignVCenter
                horizontalPadding: 4
                text: qsTr("Đăng ký")
                textStyle: AuthType.link
                onClicked: modal.show(registerComponent, registerLink)
            }
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: 12 }
    }

    Component {
        id: registerComponent
        AuthRegisterExactV2Page {}
    }

    Component {
        id: forgotComponent
        AuthForgotExactV2Page {}
    }

    ModalLayer {
        id: modal
    }
}
