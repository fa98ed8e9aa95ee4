import QtQuick
import Tovana

// The subscription switch sheet. open() shows it and loads the account's
// subscriptions; finished(true) reports a switch (the sheet then closes).
BottomSheet {
    id: sheet
    objectName: "switchPackageSheet"

    signal finished(bool switched)

    title: "Đổi gói dịch vụ"
    onClosed: finished(false)
}
