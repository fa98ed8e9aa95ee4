import QtQuick
import QtTest
import Tovana

// The settings screen over a fresh in-memory store, driven through its
// items; the TUN helper, the footer sources and the URL launcher are
// SettingsFixture's stand-ins.
UiTestCase {
    id: testCase
    name: "Settings"
    when: windowShown
    visible: true
    width: 420
    height: 780

    readonly property real gib: 1024 * 1024 * 1024

    Component { id: settingsScreen; SettingExPage { width: 420; height: 780 } }

    SignalSpy { id: toasts; target: Toaster; signalName: "showRequested" }
    SignalSpy { id: replaces; target: Navigator; signalName: "replaceAllRequested" }
    SignalSpy { id: pushes; target: Navigator; signalName: "pushRequested" }

    property int themeBefore: 0

    function init() {
        AppModel.setLocate("vi")
        tryCompare(S, "close", "Đóng")
        SettingsFixture.install()
        themeBefore = AppModel.themeMode
        toasts.clear()
        replaces.clear()
        pushes.clear()
    }

    function cleanup() {
        SettingsFixture.refuseWrites(false)
        AppModel.setLocate("vi")
        // Back to the theme the other tests run with.
        if (AppModel.themeMode !== themeBefore)
            AppModel.themeMode = themeBefore
    }

    function open() {
        const page = createTemporaryObject(settingsScreen, testCase)
        verify(page)
        return page
    }

    function item(root, name) {
        const found = findChild(root, name)
        verify(found, name)
        return found
    }

    // The texts of every item named `name` under `root`, in tree order.
    function textsOf(root, name) {
        const out = []
        const walk = node => {
            if (node.objectName === name)
                out.push(node.text)
            const kids = node.children || []
            for (let i = 0; i < kids.length; ++i)
                walk(kids[i])
        }
        walk(root)
        return out
    }

    function toastTexts() {
        const texts = []
        for (let i = 0; i < toasts.count; ++i)
            texts.push(toasts.signalArguments[i][0])
        return texts
    }

    function lastToast() {
        verify(toasts.count > 0, "no toast")
        return toasts.signalArguments[toasts.count - 1]
    }

    // Scrolls `target` into view and clicks it.
    function tap(page, target) {
        page.reveal(target)
        waitForRendering(page)
        click(target)
    }

    function openDialog(page, popup) {
        tryCompare(popup, "opened", true)
        return popup
    }

    // Closed and faded out: the window takes input again.
    function waitClosed(popup) {
        tryCompare(popup, "opened", false)
        tryCompare(popup, "visible", false)
    }

    // ---- Account card and strip -------------------------------------------------

    function test_initials_data() {
        return [
            { tag: "two words", email: "nguyen.van@example.com", initials: "NV", shown: "nguyen.van@example.com" },
            { tag: "one piece of three letters", email: "abc@example.com", initials: "AB", shown: "abc@example.com" },
            { tag: "no e-mail", email: "", initials: "", shown: "—" },
        ]
    }

    function test_initials(data) {
        verify(SettingsFixture.storeEmail(data.email))
        const page = open()
        const initials = item(page, "avatarInitials")
        const icon = item(page, "avatarIcon")
        compare(initials.visible, data.initials.length > 0)
        compare(icon.visible, data.initials.length === 0)
        if (data.initials.length > 0)
            compare(initials.text, data.initials)
        compare(item(page, "accountEmail").text, data.shown)
        verify(!item(page, "accountEmail").truncated)
    }

    function test_plan_card_data() {
        return [
            { tag: "45 days left", days: 45, allowance: 100, used: 12, fill: 1, indeterminate: false,
              left: "Còn lại 45 ngày", right: "date", cells: ["100.00 GB", "12.00 GB", "45"], badge: true },
            { tag: "15 days left", days: 15, allowance: 100, used: 12, fill: 0.5, indeterminate: false,
              left: "Còn lại 15 ngày", right: "date", cells: ["100.00 GB", "12.00 GB", "15"], badge: true },
            { tag: "expired two days ago", days: -2, allowance: 100, used: 0, fill: 0, indeterminate: false,
              left: "Hết hạn", right: "date", cells: ["100.00 GB", "—", "0"], badge: true },
            { tag: "lifetime plan", days: null, allowance: 100, used: 1.5, fill: 0, indeterminate: true,
              left: "Trọn đời", right: "đến Trọn đời", cells: ["100.00 GB", "1.50 GB", "∞"], badge: true },
            { tag: "no traffic limit", days: 20, allowance: 0, used: 3, fill: 20 / 30, indeterminate: false,
              left: "Còn lại 20 ngày", right: "date", cells: ["∞", "3.00 GB", "20"], badge: true },
        ]
    }

    function test_plan_card(data) {
        verify(SettingsFixture.storePlan(data.days, data.allowance * gib, data.used * gib))
        const page = open()
        const bar = item(page, "accountBar")
        const fill = item(bar, "planBarFill")
        compare(item(bar, "planBarSweep").visible, data.indeterminate)
        if (!data.indeterminate)
            fuzzyCompare(fill.width, Math.round(bar.width * data.fill), 1)
        compare(item(page, "barLeftText").text, data.left)
        const right = item(page, "barRightText").text
        if (data.right === "date")
            verify(/^đến \d\d\/\d\d\/\d{4}$/.test(right), right)
        else
            compare(right, data.right)
        compare(textsOf(item(page, "accountStrip"), "stripCellValue"), data.cells)
        compare(textsOf(item(page, "accountStrip"), "stripCellLabel"), ["DUNG LƯỢNG", "ĐÃ DÙNG", "HẠN (NGÀY)"])
        compare(item(page, "premiumBadge").visible, data.badge)
        compare(item(page, "accountPlan").text, "Gói Vàng")
    }

    function test_without_a_plan() {
        verify(SettingsFixture.storeSubscription("{not json"))
        const page = open()
        compare(item(page, "premiumBadge").visible, false)
        compare(item(page, "accountPlan").text, "Gia hạn tự động")
        compare(item(page, "barLeftText").text, "—")
        compare(item(page, "barRightText").text, "đến —")
        verify(item(page, "planBarSweep").visible)
        compare(textsOf(item(page, "accountStrip"), "stripCellValue"), ["—", "—", "—"])
    }

    function test_a_switched_subscription_redraws_the_card() {
        const page = open()
        compare(item(page, "accountPlan").text, "Gia hạn tự động")
        click(item(page, "switchPackageRow"))
        tryCompare(page.switchSheet, "opened", true)
        verify(SettingsFixture.storePlan(10, 50 * gib, 0))
        page.switchSheet.finished(true)
        compare(item(page, "accountPlan").text, "Gói Vàng")
        compare(item(page, "barLeftText").text, "Còn lại 10 ngày")
        page.switchSheet.close()
    }

    // ---- Period ---------------------------------------------------------------------

    function clearInput(input) {
        input.forceActiveFocus()
        input.selectAll()
        keyClick(Qt.Key_Backspace)
    }

    function typeText(text) {
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    function test_period_input_data() {
        return [
            { tag: "letters are removed", typed: "12a3", shown: "123", stored: 123 },
            { tag: "only letters", typed: "abc", shown: "", stored: 660 },
            { tag: "above the limit", typed: "123456", shown: "123456", stored: 99999 },
            { tag: "zero", typed: "0", shown: "0", stored: 1 },
            { tag: "cleared", typed: "", shown: "", stored: 660 },
        ]
    }

    function test_period_input(data) {
        verify(SettingsFixture.storePeriod(45))
        const page = open()
        const input = item(page, "periodInput")
        compare(input.text, "45")
        tap(page, input)
        clearInput(input)
        typeText(data.typed)
        compare(input.text, data.shown)
        compare(input.cursorPosition, input.text.length)
        tryVerify(() => TestStore.getInt("auto_update_minutes") === data.stored)
    }

    function test_auto_update_on_with_an_empty_period_puts_660() {
        const page = open()
        const input = item(page, "periodInput")
        const block = item(page, "periodBlock")
        verify(block.visible)
        tap(page, input)
        clearInput(input)
        compare(input.text, "")
        verify(SettingsFixture.storePeriod(45))

        const toggle = item(page, "autoUpdateSwitch")
        click(toggle)
        compare(toggle.checked, false)
        tryCompare(block, "visible", false)
        compare(TestStore.getBool("IS_AUTO_UPDATE_SERVER"), false)

        click(toggle)
        compare(toggle.checked, true)
        compare(input.text, "660")
        tryVerify(() => TestStore.getInt("auto_update_minutes") === 660)
        verify(TestStore.getBool("IS_AUTO_UPDATE_SERVER"))
        tryCompare(block, "opacity", 1)
    }

    function test_the_period_row_shows_only_with_auto_update() {
        verify(SettingsFixture.storeAutoUpdate(false))
        const page = open()
        const block = item(page, "periodBlock")
        compare(block.visible, false)
        compare(block.height, 0)
        tap(page, item(page, "autoUpdateSwitch"))
        tryVerify(() => block.visible)
        tryCompare(block, "opacity", 1)
        tryVerify(() => block.height > 40)
        compare(item(page, "periodInput").text, "660")
    }

    // ---- Switches ---------------------------------------------------------------------

    function test_switches_store_their_flags_data() {
        return [
            { tag: "auto-connect", name: "autoConnectSwitch", key: "IS_AUTO_CONNECT" },
            { tag: "kill switch", name: "killSwitchSwitch", key: "KILL_SWITCH" },
            { tag: "automatic failover", name: "autoFailoverSwitch", key: "AUTO_FAILOVER" },
            { tag: "optimize routing", name: "optimizeRoutingSwitch", key: "IS_OPTIMIZE_ROUTING" },
            { tag: "load balancing", name: "loadBalancingSwitch", key: "IS_LOAD_BALANCED" },
        ]
    }

    function test_switches_store_their_flags(data) {
        const page = open()
        const toggle = item(page, data.name)
        const before = toggle.checked
        tap(page, toggle)
        tryCompare(toggle, "checked", !before)
        tryVerify(() => TestStore.getBool(data.key) === !before)
        toggle.forceActiveFocus()
        keyClick(Qt.Key_Space)
        tryCompare(toggle, "checked", before)
        tryVerify(() => TestStore.getBool(data.key) === before)
    }

    function test_a_refused_store_returns_the_switch_data() {
        return [
            { tag: "optimize routing", name: "optimizeRoutingSwitch" },
            { tag: "load balancing", name: "loadBalancingSwitch" },
        ]
    }

    function test_a_refused_store_returns_the_switch(data) {
        const page = open()
        const toggle = item(page, data.name)
        const before = toggle.checked
        SettingsFixture.refuseWrites(true)
        tap(page, toggle)
        tryCompare(toggle, "checked", before)
        handled()
        compare(toggle.checked, before)
    }

    // ---- Segments ---------------------------------------------------------------------

    function test_theme_segment() {
        const page = open()
        const segment = item(page, "themeSegment")
        const highlight = item(segment, "segmentHighlight")
        const cases = [[1, "dark"], [0, "light"], [2, "system"]]
        for (const [index, stored] of cases) {
            click(item(segment, "themeSegment_" + index))
            compare(segment.currentIndex, index)
            compare(TestStore.getString("KEY_THEME"), stored)
            tryCompare(highlight, "x", segment.inset + index * segment.cellWidth)
        }
        click(item(segment, "themeSegment_1"))
        tryCompare(Theme, "dark", true)
    }

    function test_language_segment() {
        const page = open()
        const segment = item(page, "languageSegment")
        compare(segment.currentIndex, 0)
        click(item(segment, "languageSegment_1"))
        compare(segment.currentIndex, 1)
        compare(TestStore.getString("KEY_LOCALE"), "en")
        tryCompare(S, "close", "Close")
        compare(item(page, "supportRow").title, "Contact Support")
        segment.forceActiveFocus()
        keyClick(Qt.Key_Left)
        compare(segment.currentIndex, 0)
        compare(TestStore.getString("KEY_LOCALE"), "vi")
        tryCompare(S, "close", "Đóng")
        click(item(segment, "languageSegment_2"))
        compare(segment.currentIndex, 2)
        compare(TestStore.getString("KEY_LOCALE"), "zh")
        tryCompare(S, "close", "关闭")
        compare(item(page, "languageRow").title, "语言")
        keyClick(Qt.Key_Left)
        compare(segment.currentIndex, 1)
        compare(item(page, "languageRow").title, "Language")
        keyClick(Qt.Key_Left)
        compare(TestStore.getString("KEY_LOCALE"), "vi")
        compare(item(page, "languageRow").title, "Ngôn ngữ")
    }

    function test_the_connection_check_segment_is_fixed() {
        const page = open()
        const segment = item(page, "connectionCheckSegment")
        compare(segment.currentIndex, 1)
        compare(segment.opacity, 0.5)
        verify(!segment.enabled)
        verify(!segment.activeFocusOnTab)
        const before = SettingsFixture.storeSnapshot()
        clickAnyway(item(segment, "connectionCheckSegment_0"))
        compare(segment.currentIndex, 1)
        compare(SettingsFixture.storeSnapshot(), before)
    }

    // ---- TUN mode and the administrator password ---------------------------------------

    function test_the_sudo_row_only_in_tun_mode() {
        verify(SettingsFixture.storeTunMode(false))
        const page = open()
        const row = item(page, "sudoRow")
        compare(row.visible, false)
        const segment = item(page, "connectionSegment")
        page.reveal(segment)
        click(item(segment, "connectionSegment_1"))
        tryCompare(row, "visible", true)
        compare(TestStore.getString("CONNECTION_TYPE"), "vpn")
        compare(row.subtitle, "Chưa nhập mật khẩu")
        click(item(segment, "connectionSegment_0"))
        tryCompare(row, "visible", false)
        compare(TestStore.getString("CONNECTION_TYPE"), "systemProxy")
        compare(SettingsFixture.sudoCommandCount(), 0)
    }

    function test_forgetting_the_sudo_password() {
        verify(SettingsFixture.storeTunMode(true))
        verify(SettingsFixture.verifySudo())
        verify(SettingsFixture.passwordStored())
        const page = open()
        const row = item(page, "sudoRow")
        verify(row.visible)
        compare(row.subtitle, "Đã lưu tạm mật khẩu")
        tap(page, row)
        tryCompare(row, "subtitle", "Chưa nhập mật khẩu")
        verify(!SettingsFixture.sudoVerified())
        verify(!SettingsFixture.hasPassword())
        verify(!SettingsFixture.passwordStored())
        const toast = lastToast()
        compare(toast[0], "Sẽ hỏi lại mật khẩu lần kết nối tiếp")
        compare(toast[2], 4000)
    }

    // ---- DNS ---------------------------------------------------------------------------

    function test_choosing_a_dns_preset() {
        const page = open()
        const row = item(page, "dnsRow")
        compare(row.subtitle, "Google DNS · Mặc định · Nhanh, ổn định và tương thích rộng")
        tap(page, row)
        const dialog = openDialog(page, page.dnsDialog)
        const content = dialog.contentItem
        compare(item(content, "dnsDialogTitle").text, "Chọn DNS")
        compare(textsOf(content, "dnsOptionLabel"), ["Google DNS", "Cloudflare DNS", "AdGuard DNS", "Quad9 DNS"])
        compare(textsOf(content, "dnsOptionNote")[3], "Chặn tên miền độc hại và lừa đảo")
        verify(item(item(content, "dnsOption_0"), "dnsOptionCheck").visible)
        verify(!item(item(content, "dnsOption_2"), "dnsOptionCheck").visible)
        compare(item(content, "dnsCloseButton").text, S.close)

        click(item(content, "dnsOption_2"))
        waitClosed(dialog)
        compare(lastToast()[0], "Đã chọn: AdGuard DNS")
        compare(TestStore.getInt("DNSCustom"), 2)
        compare(row.subtitle, "AdGuard DNS · Chặn quảng cáo và trình theo dõi")

        // Opened again: the check is on the stored preset; Close changes nothing.
        tap(page, row)
        openDialog(page, dialog)
        verify(item(item(content, "dnsOption_2"), "dnsOptionCheck").visible)
        click(item(content, "dnsCloseButton"))
        tryCompare(dialog, "opened", false)
        compare(TestStore.getInt("DNSCustom"), 2)
    }

    function test_the_dns_chooser_from_the_keyboard() {
        const page = open()
        const row = item(page, "dnsRow")
        row.forceActiveFocus()
        keyClick(Qt.Key_Return)
        const dialog = openDialog(page, page.dnsDialog)
        // The current preset has the focus; Tab moves to the next one.
        tryVerify(() => item(dialog.contentItem, "dnsOption_0").activeFocus)
        keyClick(Qt.Key_Tab)
        verify(item(dialog.contentItem, "dnsOption_1").activeFocus)
        keyClick(Qt.Key_Escape)
        waitClosed(dialog)
        compare(TestStore.getInt("DNSCustom"), undefined)
        tryVerify(() => row.activeFocus)
        keyClick(Qt.Key_Space)
        openDialog(page, dialog)
        keyClick(Qt.Key_Tab)
        keyClick(Qt.Key_Return)
        tryCompare(dialog, "opened", false)
        compare(TestStore.getInt("DNSCustom"), 1)
    }

    // ---- Rows that lead elsewhere ------------------------------------------------------

    function test_factory_reset_changes_no_setting() {
        verify(SettingsFixture.storeTunMode(true))
        verify(SettingsFixture.storePeriod(30))
        verify(SettingsFixture.storeEmail("an@example.com"))
        const page = open()
        const before = SettingsFixture.storeSnapshot()
        const row = item(page, "factoryResetRow")
        verify(!item(row, "rowChevron").visible)
        verify(Qt.colorEqual(item(row, "rowTitle").color, Theme.brand))
        tap(page, row)
        compare(toastTexts(), ["Đã khôi phục (UI)"])
        handled()
        compare(SettingsFixture.storeSnapshot(), before)
    }

    function test_terms_and_privacy_open_the_policy_page() {
        const page = open()
        tap(page, item(page, "termsRow"))
        tap(page, item(page, "footerTermsLink"))
        tap(page, item(page, "footerPrivacyLink"))
        compare(SettingsFixture.launchedUrls, [SettingsFixture.privacyUrl, SettingsFixture.privacyUrl,
                                               SettingsFixture.privacyUrl])
        compare(toasts.count, 0)
        SettingsFixture.setLaunchWorks(false)
        tap(page, item(page, "termsRow"))
        // Toasts are masked as the log is: a link by its scheme and host.
        compare(lastToast()[0], "Không thể mở liên kết: " + SettingsFixture.privacyUrl.split("/").slice(0, 3).join("/"))
        compare(lastToast()[1], Toaster.Err)
    }

    function test_support_and_about_rows() {
        const page = open()
        const support = item(page, "supportRow")
        compare(support.subtitle, "Hỗ trợ kỹ thuật & phản hồi.")
        tap(page, support)
        tryCompare(page.supportSheet, "opened", true)
        page.supportSheet.close()
        waitClosed(page.supportSheet)

        const about = item(page, "aboutRow")
        compare(item(about, "rowTrailingText").text, "v2.4.1  ")
        verify(item(about, "rowChevron").visible)
        tap(page, about)
        compare(pushes.count, 1)
        verify(String(pushes.signalArguments[0][0]).endsWith("/AboutPage.qml"))
    }

    function test_the_rows_in_order() {
        const page = open()
        const titles = textsOf(item(page, "appCard"), "rowTitle")
        // "Chạy nền khi đóng cửa sổ" is there, hidden: these tests run without a tray.
        verify(!item(page, "keepInTrayRow").visible)
        compare(titles, ["Giao diện", "Ngôn ngữ", "Tự động kết nối", "Chặn Internet khi VPN mất kết nối",
                         "Tự động chuyển máy chủ khi mất kết nối", "Chạy nền khi đóng cửa sổ",
                         "Khởi động cùng hệ thống", "Khởi động ẩn trong khay",
                         "Tối Ưu Tuyến Đường", "Load Balancing",
                         "Tự động cập nhật", "Chu kỳ", "Kiểm tra kết nối", "Kết nối", "Nhập lại mật khẩu sudo",
                         "DNS", "Liên hệ hỗ trợ", "Điều khoản sử dụng", "Thông tin ứng dụng",
                         "Nhật ký", "Khôi phục cài đặt gốc"])
        compare(item(page, "optimizeRoutingRow").subtitle, "Domain Nga trong danh sách đi trực tiếp")
        compare(item(page, "loadBalancingRow").subtitle, "Tự chọn máy chủ khả dụng có ping thấp nhất")
        compare(item(page, "packageSection").text, "GÓI DỊCH VỤ")
        compare(item(page, "appSection").text, "ỨNG DỤNG")
        compare(item(page, "settingsTitle").text, "Tài khoản")
        compare(item(page, "periodUnit").text, "phút")
        compare(item(page, "periodInput").placeholderText, "660")
    }

    // ---- Sign-out ----------------------------------------------------------------------

    function test_sign_out_cancelled() {
        verify(SettingsFixture.storeLogin(true))
        const page = open()
        tap(page, item(page, "signOutButton"))
        const dialog = openDialog(page, page.signOutDialog)
        compare(item(dialog.contentItem, "signOutTitle").text, "Cảnh báo")
        compare(item(dialog.contentItem, "signOutText").text, "Bạn có chắc chắn muốn đăng xuất?")
        click(item(dialog.contentItem, "signOutCancelButton"))
        waitClosed(dialog)
        verify(TestStore.getBool("isLoginWeb"))

        // A tap outside closes it as well.
        tap(page, item(page, "signOutButton"))
        openDialog(page, dialog)
        click(page, 6, 6)
        waitClosed(dialog)
        verify(TestStore.getBool("isLoginWeb"))
        compare(replaces.count, 0)
    }

    function test_sign_out_confirmed() {
        verify(SettingsFixture.storeLogin(true))
        verify(SettingsFixture.storeEmail("an@example.com"))
        const page = open()
        tap(page, item(page, "signOutButton"))
        const dialog = openDialog(page, page.signOutDialog)
        click(item(dialog.contentItem, "signOutConfirmButton"))
        tryCompare(replaces, "count", 1)
        verify(!TestStore.getBool("isLoginWeb"))
        compare(TestStore.getString("email"), "an@example.com")
        verify(String(replaces.signalArguments[0][0]).endsWith("/AuthLoginExactV2Page.qml"))
        compare(lastToast()[0], "Đăng Xuất Thành Công!!")
        compare(lastToast()[1], Toaster.Success)
        tryCompare(dialog, "opened", false)
    }

    // ---- Footer and scrolling ----------------------------------------------------------

    function test_footer_texts_arrive() {
        SettingsFixture.holdFooter(true)
        const page = open()
        compare(item(page, "footerVersion").text, "Tovana v2.4.1")
        compare(item(page, "footerDevice").text, "X-Device: loading...")
        compare(item(page, "footerCore").text, "Xray: loading...")
        SettingsFixture.holdFooter(false)
        tryCompare(item(page, "footerDevice"), "text", "X-Device: Macmini9,1 • macOS 14.4 (2.4.1)")
        tryCompare(item(page, "footerCore"), "text", "Xray: 25.3.6")
    }

    function test_footer_says_unknown() {
        SettingsFixture.failFooter()
        const page = open()
        tryCompare(item(page, "footerDevice"), "text", "X-Device: unknown")
        tryCompare(item(page, "footerCore"), "text", "Xray: unknown")
    }

    function test_the_screen_scrolls_to_its_footer() {
        const page = open()
        const flick = item(page, "pageShellFlickable")
        verify(flick.contentHeight > flick.height)
        verify(!page.atEnd)
        page.scrollToEnd()
        verify(page.atEnd)
        const footer = item(page, "footerCore")
        const y = footer.mapToItem(page, 0, 0).y
        verify(y > 0 && y + footer.height <= page.height, "footer at " + y)
    }

    function test_centred_on_a_wide_window() {
        const page = createTemporaryObject(settingsScreen, testCase, { width: 1000 })
        const column = item(page, "pageShellColumn")
        const left = column.mapToItem(page, 0, 0).x
        fuzzyCompare(left + column.width / 2, 500, 1)
        verify(column.width <= Theme.contentMaxWidth)
    }
}
