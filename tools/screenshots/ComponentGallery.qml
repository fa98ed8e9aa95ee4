import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// Every component of qml/components in one scrolling column, each under its
// name, in the states worth seeing. tovana-screenshots shows it as a screen
// and grabs it page by page (pageDown(), atEnd), then with the bottom sheet
// open (openSheet(), sheetShown).
Page {
    id: gallery
    objectName: "componentGallery"

    property var model: null
    readonly property bool atEnd: flick.contentY >= flick.contentHeight - flick.height - 0.5
    readonly property bool sheetShown: bottomSheet.opened && bottomSheet.revealed === 1

    function pageDown() {
        // One window less a strip, so that nothing falls between two grabs.
        const next = flick.contentY + flick.height - 48
        flick.contentY = Math.max(0, Math.min(next, flick.contentHeight - flick.height))
    }

    function openSheet() {
        bottomSheet.open()
    }

    background: Rectangle { color: Theme.background }

    // The name of the component below it.
    component Caption: TovText {
        Layout.fillWidth: true
        Layout.topMargin: 20
        Layout.bottomMargin: 8
        textStyle: V6Type.section
        color: Theme.textSecondary
    }

    readonly property string sample: "Tốc độ ổn định — Kết nối an toàn. Ẩn danh, riêng tư; ỹ ẵ ậ ữ"

    Flickable {
        id: flick
        objectName: "galleryFlickable"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: column
            x: 20
            y: 20
            width: flick.width - 40
            spacing: 0

            TovText {
                Layout.fillWidth: true
                text: "Thành phần giao diện"
                textStyle: V6Type.title
            }

            Caption { text: "TovText · V6Type" }
            Repeater {
                model: ["title", "cardTitle", "h2", "body", "bodyStrong", "action", "sub", "section",
                        "statLabel", "statValue", "ping"]
                delegate: TovText {
                    required property string modelData
                    Layout.fillWidth: true
                    textStyle: V6Type[modelData]
                    text: modelData + ": " + gallery.sample
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            Caption { text: "TovText · AuthType" }
            Repeater {
                model: ["h1", "h2", "sub", "link", "section", "serverName", "fieldHint", "fieldText"]
                delegate: TovText {
                    required property string modelData
                    Layout.fillWidth: true
                    textStyle: AuthType[modelData]
                    text: modelData + ": " + gallery.sample
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }

            Caption { text: "TovLogo · Tile, Bare, Horizontal, Stacked" }
            Flow {
                Layout.fillWidth: true
                spacing: 16
                TovLogo { kind: TovLogo.Tile; size: 64 }
                TovLogo { kind: TovLogo.Bare; size: 48 }
                TovLogo { kind: TovLogo.Horizontal; logoHeight: 28 }
                TovLogo { kind: TovLogo.Stacked; logoWidth: 120 }
            }

            Caption { text: "V6Badge · Solid, Outline, Soft" }
            Row {
                spacing: 10
                V6Badge { label: "Mới"; badgeStyle: V6Badge.Solid }
                V6Badge { label: "Tối ưu"; badgeStyle: V6Badge.Outline }
                V6Badge { label: "Miễn phí"; badgeStyle: V6Badge.Soft }
            }

            Caption { text: "BigHorizontalToggle · off, on, busy" }
            ColumnLayout {
                spacing: 12
                BigHorizontalToggle { value: false; action: function(on) {} ; accessibleName: "off" }
                BigHorizontalToggle { value: true; action: function(on) {}; accessibleName: "on" }
                BigHorizontalToggle { value: false; busy: true; action: function(on) {}; accessibleName: "busy" }
            }

            Caption { text: "DataStrip · StripCell" }
            DataStrip {
                Layout.fillWidth: true
                model: [
                    { value: "00:12:34", label: "Thời gian", icon: "clock" },
                    { value: "1.50 MB", label: "Tải xuống", icon: "arrow-down" },
                    { value: "12.30 KB", label: "Tải lên", icon: "arrow-up" }
                ]
            }
            StripCell {
                Layout.topMargin: 8
                width: 120
                value: "42 ms"
                label: "Độ trễ"
                icon: "activity"
            }

            Caption { text: "PinnedLocationCard · Assets.flag, Assets.roundFlag" }
            PinnedLocationCard {
                Layout.fillWidth: true
                flagSource: Assets.flag("JP")
                name: "Tokyo 01"
                statusText: "Đã kết nối"
                buttonText: "Đổi"
                action: function() {}
            }
            PinnedLocationCard {
                Layout.fillWidth: true
                Layout.topMargin: 12
                flagSource: Assets.roundFlag("JP")
                name: "Tokyo 01"
                statusText: "Đã kết nối"
                buttonText: "Đổi"
                action: function() {}
            }

            Caption { text: "TickRow" }
            TickRow { Layout.fillWidth: true }

            Caption { text: "TovCard · plain, shadow, actionable" }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 12
                TovCard {
                    Layout.fillWidth: true
                    TovText { Layout.fillWidth: true; text: "Thẻ thường"; textStyle: V6Type.bodyStrong }
                    TovText { Layout.fillWidth: true; text: gallery.sample; textStyle: V6Type.sub; wrapMode: Text.Wrap }
                }
                TovCard {
                    Layout.fillWidth: true
                    shadow: true
                    TovText { Layout.fillWidth: true; text: "Thẻ có bóng"; textStyle: V6Type.bodyStrong }
                }
                TovCard {
                    Layout.fillWidth: true
                    action: function() {}
                    borderColor: Theme.brand
                    background: Theme.selectedTint
                    TovText { Layout.fillWidth: true; text: "Thẻ bấm được, đang chọn"; textStyle: V6Type.bodyStrong }
                }
            }

            Caption { text: "PrimaryButton · normal, busy, disabled" }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 10
                PrimaryButton { Layout.fillWidth: true; text: "Đăng nhập" }
                PrimaryButton { Layout.fillWidth: true; text: "Đăng nhập"; busy: true }
                PrimaryButton { Layout.fillWidth: true; text: "Đăng nhập"; enabled: false }
            }

            Caption { text: "OutlineButton · TextButton · IconButton" }
            OutlineButton { Layout.fillWidth: true; text: "Tạo tài khoản mới" }
            RowLayout {
                Layout.topMargin: 10
                spacing: 8
                TextButton { text: "Đổi" }
                TextButton { text: "Quên mật khẩu?" }
                IconButton { iconName: "chevron-left"; Accessible.name: "back" }
                IconButton { iconName: "settings"; Accessible.name: "settings" }
                IconButton { iconName: "refresh-cw"; Accessible.name: "refresh"; enabled: false }
            }

            Caption { text: "Icon" }
            Flow {
                Layout.fillWidth: true
                spacing: 12
                Repeater {
                    model: ["power", "shield-check", "globe", "server", "wifi", "zap", "clock", "lock",
                            "mail", "user", "languages", "moon", "sun", "circle-check", "circle-x", "info"]
                    delegate: Icon {
                        required property string modelData
                        name: modelData
                        color: Theme.text
                        size: 22
                    }
                }
            }

            Caption { text: "Toast · error, information, success" }
            Repeater {
                model: [Toaster.Err, Toaster.Info, Toaster.Success]
                delegate: Toast {
                    required property int modelData
                    Layout.fillWidth: true
                    Layout.bottomMargin: 10
                    Component.onCompleted: show("Không thể kết nối tới máy chủ. Vui lòng kiểm tra kết nối mạng và thử lại sau ít phút nữa.",
                                                modelData, 3600000, modelData === Toaster.Err ? 3 : 1)
                }
            }

            Caption { text: "V6Sheet (in place; BottomSheet: last grab)" }
            V6Sheet {
                Layout.fillWidth: true
                title: "Chọn máy chủ"
                subtitle: "Máy chủ gần nhất được chọn tự động"
                TovText { Layout.fillWidth: true; text: gallery.sample; textStyle: V6Type.body; wrapMode: Text.Wrap }
                footer: PrimaryButton { Layout.fillWidth: true; text: "Xác nhận" }
            }

            Caption { text: "ShadowFrame · V6Shadow.soft · FocusRing" }
            RowLayout {
                Layout.bottomMargin: 16
                spacing: 28
                Item {
                    implicitWidth: 120
                    implicitHeight: 64
                    ShadowFrame { anchors.fill: parent; shadow: V6Shadow.soft; radius: 16 }
                    Rectangle { anchors.fill: parent; radius: 16; color: Theme.surface }
                }
                // The ring as drawn around a control with keyboard focus.
                Rectangle {
                    implicitWidth: 120
                    implicitHeight: 44
                    radius: 14
                    color: Theme.brand
                    property bool visualFocus: true
                    FocusRing {}
                }
            }

            Caption { text: "AuthExactShellV2 (300 high, scrolling)" }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 300
                border.width: 1
                border.color: Theme.outline
                color: "transparent"
                AuthExactShellV2 {
                    anchors.fill: parent
                    anchors.margins: 1
                    scrollable: true
                    naturalHeight: true
                    Item { Layout.fillHeight: true }
                    TovLogo { Layout.alignment: Qt.AlignHCenter; kind: TovLogo.Tile; size: 56 }
                    TovText {
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        text: "Chào mừng trở lại"
                        textStyle: AuthType.h1
                        horizontalAlignment: Text.AlignHCenter
                    }
                    PrimaryButton { Layout.fillWidth: true; Layout.topMargin: 16; text: "Tiếp tục" }
                    Item { Layout.fillHeight: true }
                }
            }

            Caption { text: "PlaceholderPage (300 high)" }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 300
                border.width: 1
                border.color: Theme.outline
                color: "transparent"
                clip: true
                PlaceholderPage {
                    anchors.fill: parent
                    anchors.margins: 1
                    heading: "Sắp ra mắt"
                    note: "Màn hình này đang được hoàn thiện."
                }
            }
        }
    }

    BottomSheet {
        id: bottomSheet
        objectName: "galleryBottomSheet"
        title: "Chọn máy chủ"
        subtitle: "Máy chủ gần nhất được chọn tự động"
        TovText { Layout.fillWidth: true; text: gallery.sample; textStyle: V6Type.body; wrapMode: Text.Wrap }
        TovText { Layout.fillWidth: true; text: "Tokyo 01 · Singapore 02 · Hà Nội 03"; textStyle: V6Type.sub }
        footer: PrimaryButton { Layout.fillWidth: true; text: "Xác nhận" }
    }
}
