import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// The account and settings screen: who is signed in and what the plan
// allows, the subscription switch, every application setting, support,
// legal and about, sign-out, and a footer with the application, device and
// core versions. Every value and every action is the state object's
// (SettingsScreenModel); the screen lays them out and passes the user's
// input on. Each control writes through at once.
Page {
    id: page
    objectName: "settingsScreen"

    // For tests and tools.
    readonly property alias settings: settings
    readonly property alias dnsDialog: dnsDialog
    readonly property alias signOutDialog: signOutDialog
    readonly property alias switchSheet: switchSheet
    readonly property alias supportSheet: supportSheet
    readonly property bool atEnd: shell.flickable.atYEnd || shell.flickable.contentHeight <= shell.flickable.height

    function scrollToEnd() {
        shell.scrollTo(shell.flickable.contentHeight)
    }

    // Scrolls so that `target`, an item of the screen, is in the middle of the view.
    function reveal(target) {
        const r = target.mapToItem(shell.flickable.contentItem, 0, 0)
        shell.scrollTo(r.y + target.height / 2 - shell.flickable.height / 2)
    }

    background: Rectangle { color: Theme.background }

    SettingsScreenModel {
        id: settings
        objectName: "settingsModel"
        Component.onCompleted: loadFooter()
    }

    // Starting with the system (the rows after "Chạy nền khi đóng cửa sổ").
    StartupSettings {
        id: startup
        objectName: "startupSettings"
    }

    Keys.onEscapePressed: event => {
        event.accepted = true
        Navigation.goBack()
    }

    DialogSwitchPackage {
        id: switchSheet
        onFinished: switched => settings.refresh()
    }

    AdminContactSheet {
        id: supportSheet
    }

    DnsSelectorDialog {
        id: dnsDialog
        screenModel: settings
        onClosed: settings.refresh()
    }

    SignOutDialog {
        id: signOutDialog
        screenModel: settings
    }

    AuthExactShellV2 {
        id: shell
        anchors.fill: parent
        scrollable: true

        // ---- Header -------------------------------------------------------------
        Item {
            Layout.fillWidth: true
            implicitHeight: 44

            SquareIconButton {
                id: backButton
                objectName: "backButton"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                iconName: "chevron-left"
                Accessible.name: qsTr("Quay lại")
                onClicked: Navigation.goBack()
            }

            TovText {
                objectName: "settingsTitle"
                anchors.left: backButton.right
                anchors.right: parent.right
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                textStyle: V6Type.title
                text: qsTr("Tài khoản")
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        // ---- Account card -------------------------------------------------------
        TovCard {
            objectName: "accountCard"
            Layout.fillWidth: true
            Layout.topMargin: 18
            shadow: true
            spacing: 14
            accessibleName: settings.emailText + ", " + settings.planText + ", " + settings.barLeftText

            RowLayout {
                Layout.fillWidth: true
                spacing: 14

                Avatar {
                    objectName: "accountAvatar"
                    Layout.alignment: Qt.AlignVCenter
                    initials: settings.initials
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 4

                    // The e-mail on one line, cut when the badge needs the room.
                    Item {
                        Layout.fillWidth: true
                        implicitHeight: Math.max(emailLabel.implicitHeight, premiumBadge.implicitHeight)

                        TovText {
                            id: emailLabel
                            objectName: "accountEmail"
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth,
                                            parent.width - (premiumBadge.visible ? premiumBadge.width + 8 : 0))
                            textStyle: V6Type.bodyStrong
                            text: settings.emailText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }

                        V6Badge {
                            id: premiumBadge
                            objectName: "premiumBadge"
                            x: emailLabel.width + 8
                            anchors.verticalCenter: parent.verticalCenter
                            visible: settings.hasPlan
                            label: qsTr("PREMIUM")
                        }
                    }

                    TovText {
                        objectName: "accountPlan"
                        Layout.fillWidth: true
                        textStyle: V6Type.sub
                        text: settings.planText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }

            SettingsPlanBar {
                objectName: "accountBar"
                Layout.fillWidth: true
                value: settings.barValue
                indeterminate: settings.barIndeterminate
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: -4
                spacing: 12

                TovText {
                    objectName: "barLeftText"
                    Layout.fillWidth: true
                    textStyle: V6Type.sub
                    color: Theme.text
                    text: settings.barLeftText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                TovText {
                    objectName: "barRightText"
                    textStyle: V6Type.sub
                    text: settings.barRightText
                    maximumLineCount: 1
                }
            }
        }

        // ---- Strip ----------------------------------------------------------------
        DataStrip {
            objectName: "accountStrip"
            Layout.fillWidth: true
            Layout.topMargin: 14
            model: [
                { value: settings.capacityText, label: qsTr("DUNG LƯỢNG"), icon: "hard-drive" },
                { value: settings.usedText, label: qsTr("ĐÃ DÙNG"), icon: "gauge" },
                { value: settings.daysText, label: qsTr("HẠN (NGÀY)"), icon: "calendar" }
            ]
        }

        // ---- Subscription ---------------------------------------------------------
        SectionLabel {
            objectName: "packageSection"
            Layout.topMargin: 24
            Layout.bottomMargin: 8
            label: qsTr("GÓI DỊCH VỤ")
        }

        TovCard {
            Layout.fillWidth: true
            padding: 2

            RowTile {
                objectName: "switchPackageRow"
                iconName: "package"
                title: qsTr("Đổi gói dịch vụ")
                action: function() { switchSheet.open() }
            }
        }

        // ---- Application ----------------------------------------------------------
        SectionLabel {
            objectName: "appSection"
            Layout.topMargin: 24
            Layout.bottomMargin: 8
            label: qsTr("ỨNG DỤNG")
        }

        TovCard {
            objectName: "appCard"
            Layout.fillWidth: true
            padding: 2

            RowTile {
                objectName: "themeRow"
                iconName: Theme.dark ? "moon" : "sun"
                title: qsTr("Giao diện")

                MiniSegment {
                    objectName: "themeSegment"
                    labels: [qsTr("Sáng"), qsTr("Tối"), qsTr("Auto")]
                    currentIndex: settings.themeIndex
                    accessibleName: qsTr("Giao diện")
                    onSelected: index => settings.setThemeIndex(index)
                }
            }

            RowDivider {}

            RowTile {
                objectName: "languageRow"
                iconName: "languages"
                title: qsTr("Ngôn ngữ")

                MiniSegment {
                    objectName: "languageSegment"
                    // Each language by its own name's short form, as the first screen offers them.
                    labels: ["VI", "EN", "中文"]
                    currentIndex: settings.languageIndex
                    accessibleName: qsTr("Ngôn ngữ")
                    onSelected: index => settings.setLanguageIndex(index)
                }
            }

            RowDivider {}

            RowTile {
                objectName: "autoConnectRow"
                iconName: "power"
                title: qsTr("Tự động kết nối")

                SettingsSwitch {
                    objectName: "autoConnectSwitch"
                    checked: settings.autoConnect
                    accessibleName: qsTr("Tự động kết nối")
                    onToggled: value => settings.setAutoConnect(value)
                }
            }

            RowDivider {}

            RowTile {
                objectName: "killSwitchRow"
                iconName: "shield"
                title: S.killSwitch
                subtitle: S.killSwitchSummary

                SettingsSwitch {
                    objectName: "killSwitchSwitch"
                    checked: settings.killSwitch
                    accessibleName: S.killSwitch
                    onToggled: value => settings.setKillSwitch(value)
                }
            }

            RowDivider {}

            RowTile {
                objectName: "autoFailoverRow"
                iconName: "shuffle"
                title: S.autoFailover
                subtitle: S.autoFailoverSummary

                SettingsSwitch {
                    objectName: "autoFailoverSwitch"
                    checked: settings.autoFailover
                    accessibleName: S.autoFailover
                    onToggled: value => settings.setAutoFailover(value)
                }
            }

            RowDivider { visible: settings.trayAvailable }

            RowTile {
                objectName: "keepInTrayRow"
                visible: settings.trayAvailable
                iconName: "layers"
                title: qsTr("Chạy nền khi đóng cửa sổ")
                subtitle: qsTr("Giữ Tovana trong khay hệ thống; chọn Thoát ở khay để đóng hẳn")

                SettingsSwitch {
                    objectName: "keepInTraySwitch"
                    checked: settings.keepInTray
                    accessibleName: qsTr("Chạy nền khi đóng cửa sổ")
                    onToggled: value => settings.setKeepInTray(value)
                }
            }

            RowDivider { visible: startup.supported }

            RowTile {
                objectName: "autostartRow"
                visible: startup.supported
                iconName: "monitor"
                title: qsTr("Khởi động cùng hệ thống")
                subtitle: qsTr("Mở Tovana khi đăng nhập vào máy")

                SettingsSwitch {
                    objectName: "autostartSwitch"
                    checked: startup.enabled
                    accessibleName: qsTr("Khởi động cùng hệ thống")
                    onToggled: value => startup.setEnabled(value)
                }
            }

            RowDivider { visible: startup.supported && startup.enabled && settings.trayAvailable }

            RowTile {
                objectName: "startHiddenRow"
                visible: startup.supported && startup.enabled && settings.trayAvailable
                iconName: "eye-off"
                title: qsTr("Khởi động ẩn trong khay")
                subtitle: qsTr("Không mở cửa sổ; Tovana chờ trong khay hệ thống")

                SettingsSwitch {
                    objectName: "startHiddenSwitch"
                    checked: startup.startHidden
                    accessibleName: qsTr("Khởi động ẩn trong khay")
                    onToggled: value => startup.setStartHidden(value)
                }
            }

            RowDivider {}

            RowTile {
                objectName: "optimizeRoutingRow"
                iconName: "route"
                title: qsTr("Tối Ưu Tuyến Đường")
                subtitle: qsTr("Domain Nga trong danh sách đi trực tiếp")

                SettingsSwitch {
                    objectName: "optimizeRoutingSwitch"
                    checked: settings.optimizeRouting
                    accessibleName: qsTr("Tối Ưu Tuyến Đường")
                    onToggled: value => settings.setOptimizeRouting(value)
                }
            }

            RowDivider {}

            RowTile {
                objectName: "loadBalancingRow"
                iconName: "scale"
                title: qsTr("Load Balancing")
                subtitle: qsTr("Tự chọn máy chủ khả dụng có ping thấp nhất")

                SettingsSwitch {
                    objectName: "loadBalancingSwitch"
                    checked: settings.loadBalanced
                    accessibleName: qsTr("Load Balancing")
                    onToggled: value => settings.setLoadBalanced(value)
                }
            }

            RowDivider {}

            RowTile {
                objectName: "autoUpdateRow"
                iconName: "refresh-cw"
                title: qsTr("Tự động cập nhật")

                SettingsSwitch {
                    objectName: "autoUpdateSwitch"
                    checked: settings.autoUpdate
                    accessibleName: qsTr("Tự động cập nhật")
                    onToggled: value => settings.setAutoUpdate(value)
                }
            }

            // "Chu kỳ": only while auto-update is on; fades in and out.
            Item {
                id: periodBlock
                objectName: "periodBlock"
                property real reveal: settings.autoUpdate ? 1 : 0
                Behavior on reveal { NumberAnimation { duration: Motion.rowFade; easing.type: Easing.InOutQuad } }

                Layout.fillWidth: true
                implicitHeight: Math.round(periodColumn.implicitHeight * reveal)
                visible: reveal > 0
                opacity: reveal
                clip: reveal < 1

                ColumnLayout {
                    id: periodColumn
                    width: parent.width
                    spacing: 0

                    RowDivider {}

                    RowTile {
                        objectName: "periodRow"
                        iconName: "timer"
                        title: qsTr("Chu kỳ")

                        TextField {
                            id: periodInput
                            objectName: "periodInput"
                            anchors.verticalCenter: parent.verticalCenter
                            implicitWidth: 92
                            text: settings.periodText
                            placeholderText: "660"
                            horizontalAlignment: TextInput.AlignRight
                            inputMethodHints: Qt.ImhDigitsOnly
                            enabled: settings.autoUpdate
                            font: V6Type.body.font
                            color: Theme.text
                            placeholderTextColor: Theme.textSecondary
                            selectionColor: Theme.brand
                            selectedTextColor: Theme.onBrand
                            selectByMouse: true
                            leftPadding: 10
                            rightPadding: 10
                            Accessible.name: qsTr("Chu kỳ (phút)")

                            background: Rectangle {
                                implicitHeight: 36
                                radius: 10
                                color: Theme.background
                                border.width: periodInput.activeFocus ? 2 : 1
                                border.color: periodInput.activeFocus ? Theme.focusRing : Theme.outline
                            }

                            onTextEdited: {
                                const cleaned = settings.editPeriod(text)
                                if (cleaned !== text) {
                                    text = cleaned
                                    cursorPosition = text.length
                                }
                            }

                            Connections {
                                target: settings
                                function onPeriodChanged() {
                                    if (periodInput.text !== settings.periodText)
                                        periodInput.text = settings.periodText
                                }
                            }
                        }

                        TovText {
                            objectName: "periodUnit"
                            anchors.verticalCenter: parent.verticalCenter
                            textStyle: V6Type.sub
                            text: qsTr("phút")
                        }
                    }
                }
            }

            RowDivider {}

            RowTile {
                objectName: "connectionCheckRow"
                iconName: "activity"
                title: qsTr("Kiểm tra kết nối")

                MiniSegment {
                    objectName: "connectionCheckSegment"
                    labels: ["TCP", qsTr("Connect")]
                    currentIndex: 1
                    enabled: false
                    opacity: 0.5
                    accessibleName: qsTr("Kiểm tra kết nối")
                }
            }

            RowDivider {}

            RowTile {
                objectName: "connectionRow"
                iconName: "network"
                title: qsTr("Kết nối")
                subtitle: settings.connectionNote

                MiniSegment {
                    objectName: "connectionSegment"
                    labels: ["Proxy", "XrayTun"]
                    currentIndex: settings.connectionIndex
                    accessibleName: qsTr("Kết nối")
                    onSelected: index => settings.setConnectionIndex(index)
                }
            }

            RowDivider { visible: settings.sudoRowShown }

            RowTile {
                objectName: "sudoRow"
                visible: settings.sudoRowShown
                iconName: "key-round"
                title: qsTr("Nhập lại mật khẩu sudo")
                subtitle: settings.sudoSubtitle
                action: function() { settings.forgetSudoPassword() }
            }

            RowDivider {}

            RowTile {
                objectName: "dnsRow"
                iconName: "globe"
                title: "DNS"
                subtitle: settings.dnsSubtitle
                action: function() { dnsDialog.open() }
            }

            RowDivider {}

            RowTile {
                objectName: "supportRow"
                iconName: "headset"
                title: S.contactSupport
                subtitle: qsTr("Hỗ trợ kỹ thuật & phản hồi.")
                action: function() { supportSheet.open() }
            }

            RowDivider {}

            RowTile {
                objectName: "termsRow"
                iconName: "file-text"
                title: qsTr("Điều khoản sử dụng")
                action: function() { settings.openPrivacyPolicy() }
            }

            RowDivider {}

            RowTile {
                objectName: "aboutRow"
                iconName: "info"
                title: qsTr("Thông tin ứng dụng")
                trailingText: settings.versionRowText
                action: function() { Navigation.goAboutPage() }
            }

            RowDivider {}

            RowTile {
                objectName: "logsRow"
                iconName: "file-text"
                title: qsTr("Nhật ký")
                action: function() { Navigation.pushScreen("LogViewPage") }
            }

            RowDivider {}

            RowTile {
                objectName: "factoryResetRow"
                iconName: "rotate-ccw"
                title: qsTr("Khôi phục cài đặt gốc")
                titleColor: Theme.brand
                iconColor: Theme.brand
                chevron: false
                action: function() { settings.factoryReset() }
            }
        }

        // ---- Sign-out -------------------------------------------------------------
        OutlineButton {
            objectName: "signOutButton"
            Layout.fillWidth: true
            Layout.topMargin: 24
            text: qsTr("Đăng xuất")
            onClicked: signOutDialog.open()
        }

        // ---- Footer ---------------------------------------------------------------
        ColumnLayout {
            objectName: "settingsFooter"
            Layout.fillWidth: true
            Layout.topMargin: 22
            spacing: 6

            TovText {
                objectName: "footerVersion"
                Layout.alignment: Qt.AlignHCenter
                textStyle: V6Type.sub
                text: settings.footerVersionText
            }

            Row {
                Layout.alignment: Qt.AlignHCenter

                FooterLink {
                    objectName: "footerTermsLink"
                    text: qsTr("Điều khoản")
                    action: function() { settings.openPrivacyPolicy() }
                }
                TovText {
                    textStyle: V6Type.sub
                    text: "  •  "
                }
                FooterLink {
                    objectName: "footerPrivacyLink"
                    text: qsTr("Quyền riêng tư")
                    action: function() { settings.openPrivacyPolicy() }
                }
            }

            TovText {
                objectName: "footerDevice"
                Layout.fillWidth: true
                textStyle: V6Type.sub
                text: settings.deviceLine
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            TovText {
                objectName: "footerCore"
                Layout.fillWidth: true
                textStyle: V6Type.sub
                text: settings.coreLine
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }
}
