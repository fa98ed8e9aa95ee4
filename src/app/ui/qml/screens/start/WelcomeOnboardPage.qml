import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// First launch: what the product offers, then on to sign-in.
Page {
    id: page
    objectName: "onboardingScreen"

    property var model: null

    background: Rectangle { color: Theme.background }

    OnboardingFlow {
        id: flow
    }

    AuthExactShellV2 {
        anchors.fill: parent
        scrollable: true
        naturalHeight: true

        Item { Layout.fillHeight: true; Layout.minimumHeight: 8 }

        TovLogo {
            Layout.alignment: Qt.AlignHCenter
            kind: TovLogo.Stacked
            logoWidth: 190
        }

        TovText {
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: qsTr("Mượt · Ổn định · Siêu tốc")
            textStyle: AuthType.sub
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 28
            spacing: 14

            Repeater {
                model: [qsTr("Không lưu nhật ký hoạt động"), qsTr("Máy chủ quốc tế tốc độ cao"), qsTr("Một tài khoản, 5 thiết bị")]
                delegate: RowLayout {
                    required property string modelData
                    spacing: 12
                    Icon {
                        name: "circle-check"
                        color: Theme.success
                        size: 22
                    }
                    TovText {
                        text: modelData
                        textStyle: V6Type.bodyStrong
                    }
                }
            }
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: 28 }

        PrimaryButton {
            objectName: "signInButton"
            Layout.fillWidth: true
            text: qsTr("Đăng nhập")
            busy: flow.busy
            onClicked: flow.finish()
        }

        OutlineButton {
            objectName: "createAccountButton"
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: qsTr("Tạo tài khoản mới")
            enabled: !flow.busy
            onClicked: flow.finish()
        }

        TovText {
            Layout.fillWidth: true
            Layout.topMargin: 16
            text: qsTr("Tiếp tục nghĩa là bạn đồng ý Điều khoản & Quyền riêng tư")
            textStyle: V6Type.sub
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
