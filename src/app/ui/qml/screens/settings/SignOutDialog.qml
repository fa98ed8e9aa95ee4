import QtQuick
import QtQuick.Layouts
import Tovana

// The sign-out confirmation: "Hủy" closes it, "Đồng ý" signs out through
// the screen's state object, which closes the dialog and leaves for the
// sign-in screen. A tap outside closes it too.
SettingsDialog {
    id: dialog
    objectName: "signOutDialog"

    property SettingsScreenModel screenModel: null

    initialFocus: cancelButton

    Rectangle {
        objectName: "signOutWarning"
        Layout.alignment: Qt.AlignHCenter
        implicitWidth: 56
        implicitHeight: 56
        radius: 28
        color: Theme.brandSoft

        Icon {
            anchors.centerIn: parent
            name: "triangle-alert"
            color: Theme.warning
            size: 28
        }
    }

    TovText {
        objectName: "signOutTitle"
        Layout.fillWidth: true
        textStyle: V6Type.cardTitle
        text: qsTr("Cảnh báo")
        horizontalAlignment: Text.AlignHCenter
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    TovText {
        objectName: "signOutText"
        Layout.fillWidth: true
        textStyle: V6Type.body
        color: Theme.textSecondary
        text: qsTr("Bạn có chắc chắn muốn đăng xuất?")
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 8
        spacing: 12

        OutlineButton {
            id: cancelButton
            objectName: "signOutCancelButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: qsTr("Hủy")
            onClicked: dialog.close()
        }

        PrimaryButton {
            objectName: "signOutConfirmButton"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            text: qsTr("Đồng ý")
            onClicked: if (dialog.screenModel) dialog.screenModel.signOut(dialog)
        }
    }
}
