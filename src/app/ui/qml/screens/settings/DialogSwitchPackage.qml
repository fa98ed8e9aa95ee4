import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// The subscription switch sheet. open() shows it and loads the account's
// subscriptions into a fresh SubscriptionSwitcher; a successful switch closes
// it and it reports finished(true); any other close reports finished(false).
// Closing takes the switcher away (Navigator.leave, dispose): an answer that
// arrives later changes nothing on screen and shows no toast.
BottomSheet {
    id: sheet
    objectName: "switchPackageSheet"

    signal finished(bool switched)

    // The switcher of the current opening; null while closed.
    readonly property SubscriptionSwitcher switcher: content.item ? content.item.switcher : null
    property bool switched: false

    title: qsTr("Đổi gói dịch vụ")

    onAboutToShow: {
        switched = false
        content.active = true
    }
    onAboutToHide: {
        const body = content.item
        if (body) {
            Navigator.leave(body)
            body.switcher.dispose()
        }
    }
    onClosed: {
        content.active = false
        finished(switched)
    }

    Loader {
        id: content
        objectName: "switchPackageContent"
        Layout.fillWidth: true
        active: false
        sourceComponent: SwitchPackageBody {
            maxListHeight: sheet.parent ? Math.round(sheet.parent.height * 0.6) : 400
            onSwitchDone: {
                sheet.switched = true
                sheet.close()
            }
        }
    }

    footer: TovText {
        objectName: "switchPackageNote"
        Layout.fillWidth: true
        textStyle: V6Type.sub
        text: qsTr("Gói đang dùng quyết định danh sách máy chủ khả dụng.")
        wrapMode: Text.Wrap
    }
}
