import QtQuick
import QtTest
import Tovana

// The home screen with its real controller; the core, the public-IP service,
// the account refresh and the device identity are HomeFixture's stand-ins.
UiTestCase {
    id: testCase
    name: "Home"
    when: windowShown
    visible: true
    width: 420
    height: 780

    readonly property real gib: 1024 * 1024 * 1024

    Component { id: homeScreen; HomeExPage { width: 420; height: 780 } }

    SignalSpy { id: toasts; target: Toaster; signalName: "showRequested" }
    SignalSpy { id: pushes; target: Navigator; signalName: "pushRequested" }

    function init() {
        AppModel.setLocate("vi")
        tryCompare(S, "connected", "Đã Kết Nối")
        HomeFixture.install()
        toasts.clear()
        pushes.clear()
    }

    // Three servers, the first selected, a running plan.
    function storeReady() {
        verify(HomeFixture.storeServers(["Hanoi 01", "Singapore 02", "Tokyo 03"], ["VN", "SG", "JP"]))
        verify(HomeFixture.storeIndex(0))
        verify(HomeFixture.storePlan(10 * gib, 100 * gib, 30))
    }

    // The screen once its start-up has looked up the public IP.
    function open(properties) {
        const page = createTemporaryObject(homeScreen, testCase, properties || {})
        verify(page)
        tryVerify(() => page.viewModel.ipLine.indexOf("đang kiểm tra") < 0 && !page.controller.isUpdating, 3000)
        return page
    }

    function item(page, name) {
        const found = findChild(page, name)
        verify(found, name)
        return found
    }

    function toastTexts() {
        const texts = []
        for (let i = 0; i < toasts.count; ++i)
            texts.push(toasts.signalArguments[i][0])
        return texts
    }

    function connect(page) {
        const toggle = item(page, "connectionToggle")
        click(toggle)
        tryCompare(toggle, "value", true, 3000)
        tryCompare(item(page, "ipLine"), "text", "IP mới · 198.51.100.7 · Singapore", 3000)
    }

    function lastPush() {
        verify(pushes.count > 0, "nothing was pushed")
        return pushes.signalArguments[pushes.count - 1]
    }

    // ---- Plan strip ---------------------------------------------------------------

    function test_plan_strip_data() {
        return [
            { tag: "used up, 3 days left", used: 100, allowance: 100, days: 3, shown: true,
              expiry: "HSD 3 Ngày", usage: "100.00 GB / 100.00 GB  100%", bar: true, tone: "brand",
              warning: "Đã hết dung lượng gói." },
            { tag: "expired yesterday, 5 %", used: 5, allowance: 100, days: -1, shown: true,
              expiry: "HSD Hết Hạn", usage: "5.00 GB / 100.00 GB  5.0%", bar: true, tone: "success",
              warning: "Gói đã hết hạn." },
            { tag: "expired and used up", used: 120, allowance: 100, days: -2, shown: true,
              expiry: "HSD Hết Hạn", usage: "120.00 GB / 100.00 GB  100%", bar: true, tone: "brand",
              warning: "Gói đã hết hạn & hết dung lượng." },
            { tag: "expired with 85 % used", used: 85, allowance: 100, days: -1, shown: true,
              expiry: "HSD Hết Hạn", usage: "85.00 GB / 100.00 GB  85%", bar: true, tone: "warning",
              warning: "Gói đã hết hạn." },
            { tag: "unlimited, expired", used: 9, allowance: 0, days: -1, shown: true,
              expiry: "HSD Hết Hạn", usage: "Không giới hạn", bar: false, tone: "",
              warning: "Gói đã hết hạn." },
            { tag: "running with 85 % used", used: 85, allowance: 100, days: 20, shown: false },
            { tag: "no end, within the allowance", used: 1, allowance: 100, days: null, shown: false },
        ]
    }

    function test_plan_strip(data) {
        verify(HomeFixture.storePlan(data.used * gib, data.allowance * gib, data.days))
        const page = open()
        const strip = item(page, "planStrip")
        compare(strip.visible, data.shown)
        if (!data.shown)
            return
        compare(item(page, "planExpiry").text, data.expiry)
        compare(item(page, "planUsage").text, data.usage)
        compare(item(page, "planWarning").text, data.warning)
        compare(item(page, "planBar").visible, data.bar)
        if (data.bar) {
            const expected = data.tone === "brand" ? Theme.brand : data.tone === "warning" ? Theme.warning : Theme.success
            verify(Qt.colorEqual(item(page, "planBarFill").color, expected), data.tone)
        }
    }

    function test_no_plan_no_strip_and_no_user_id() {
        const page = open()
        verify(!item(page, "planStrip").visible)
        tryVerify(() => item(page, "deviceLine").text.startsWith("HWID "))
    }

    // ---- Switch, status, IP line, data strip ---------------------------------------

    function test_switch_and_status_follow_the_controller() {
        storeReady()
        const page = open()
        const toggle = item(page, "connectionToggle")
        const title = item(page, "statusTitle")
        compare(title.text, "Đã Ngắt Kết Nối")
        compare(item(page, "ipLine").text, "IP thật · 203.0.113.50 · Hà Nội")
        compare(item(page, "statClockValue").text, "00:00:00")
        compare(item(page, "statDownloadValue").text, "--")
        compare(item(page, "statUploadValue").text, "--")
        verify(!toggle.value)

        HomeFixture.holdConnect()
        click(toggle)
        tryCompare(title, "text", "Đang Kết Nối...")
        verify(toggle.busy)
        verify(!toggle.value)

        HomeFixture.setTraffic(1572864, 2048)
        HomeFixture.releaseConnect()
        tryCompare(toggle, "value", true, 3000)
        verify(!toggle.busy)
        compare(title.text, "Đã Kết Nối")
        compare(item(page, "locationCard").statusText, "Đang kết nối")
        tryCompare(item(page, "ipLine"), "text", "IP mới · 198.51.100.7 · Singapore", 3000)
        tryCompare(item(page, "statDownloadValue"), "text", "1.50 MB", 3000)
        compare(item(page, "statUploadValue").text, "2.00 KB")
        tryVerify(() => /^\d\d:\d\d:\d\d$/.test(item(page, "statClockValue").text))

        click(toggle)
        tryCompare(title, "text", "Vui Lòng Chờ...", 3000)
        verify(!toggle.value)
        verify(toggle.busy)
        compare(item(page, "statDownloadValue").text, "--")

        // A tap during the guard is ignored: no connect, no message.
        const starts = HomeFixture.coreStarts()
        click(toggle)
        compare(HomeFixture.coreStarts(), starts)
        tryCompare(title, "text", "Đã Ngắt Kết Nối", 3000)
        verify(!toggle.value)
        verify(!toggle.busy)
        compare(toastTexts(), [])
    }

    function test_the_switch_works_from_the_keyboard() {
        storeReady()
        const page = open()
        const toggle = item(page, "connectionToggle")
        toggle.forceActiveFocus()
        keyClick(Qt.Key_Space)
        tryCompare(toggle, "value", true, 3000)
        keyClick(Qt.Key_Return)
        tryCompare(item(page, "statusTitle"), "text", "Vui Lòng Chờ...", 3000)
    }

    function test_a_failed_start_returns_the_switch_to_off() {
        storeReady()
        HomeFixture.failStarts("core refused the configuration")
        const page = open()
        const toggle = item(page, "connectionToggle")
        click(toggle)
        tryVerify(() => HomeFixture.coreStarts() === 1, 3000)
        tryCompare(item(page, "statusTitle"), "text", "Đã Ngắt Kết Nối", 3000)
        verify(!toggle.value)
        verify(!toggle.busy)
    }

    function test_the_ip_line_says_when_it_is_still_looking() {
        HomeFixture.setPublicIpAnswering(false)
        const page = createTemporaryObject(homeScreen, testCase)
        tryVerify(() => !page.controller.isUpdating)
        tryCompare(item(page, "ipLine"), "text", "IP thật · đang kiểm tra...")
    }

    function test_strip_figures_keep_their_place() {
        storeReady()
        const page = open()
        const value = item(page, "statDownloadValue")
        const strip = item(page, "statStrip")
        const before = { x: value.x, width: value.width, height: strip.height, size: value.font.pixelSize }
        HomeFixture.setTraffic(1023 * 1024 * 1024 + 1000, 5)
        connect(page)
        tryCompare(value, "text", "1023.00 MB", 3000)
        compare(value.x, before.x)
        compare(value.width, before.width)
        compare(value.font.pixelSize, before.size)
        compare(strip.height, before.height)
        compare(value.font.family, Theme.monoFontFamily)
        verify(value.contentWidth <= value.width)
    }

    // ---- Location card and "Đổi" ------------------------------------------------

    function test_card_shows_the_next_connect_data() {
        return [
            { tag: "fresh install, automatic choice", servers: 3, index: null,
              flag: "AUTO", name: "Auto Server", status: "Sẵn sàng" },
            { tag: "second server", servers: 3, index: 1,
              flag: "SG", name: "Singapore 02", status: "Sẵn sàng" },
            { tag: "no list", servers: 0, index: null,
              flag: "NO_SERVER", name: "Không Có Máy Chủ, Vui Lòng Đăng Nhập Trước!!", status: "Sẵn sàng" },
        ]
    }

    function test_card_shows_the_next_connect(data) {
        const names = ["Hanoi 01", "Singapore 02", "Tokyo 03"].slice(0, data.servers)
        verify(HomeFixture.storeServers(names, ["VN", "SG", "JP"]))
        if (data.index !== null)
            verify(HomeFixture.storeIndex(data.index))
        const page = open()
        const card = item(page, "locationCard")
        compare(card.name, data.name)
        compare(card.statusText, data.status)
        compare(String(card.flagSource), String(Assets.roundFlag(data.flag)))
    }

    function test_balancing_card_shows_profile_and_count() {
        storeReady()
        verify(HomeFixture.storeProfileIndex(1))
        verify(HomeFixture.setLoadBalanced(true))
        const page = open()
        const card = item(page, "locationCard")
        compare(card.name, "Load Balancing · Ổn định")
        compare(card.statusText, "3 máy chủ · Tự chọn trong nhóm máy chủ ổn định và chuyển khi lỗi")
        compare(String(card.flagSource), String(Assets.roundFlag("AUTO")))
    }

    function test_change_is_refused_while_busy_or_connected_to_one_server_data() {
        return [
            { tag: "while connecting", hold: true, toast: "Vui lòng chờ kết nối hoàn tất" },
            { tag: "while connected", hold: false, toast: "Hãy ngắt kết nối trước khi đổi máy chủ" },
        ]
    }

    function test_change_is_refused_while_busy_or_connected_to_one_server(data) {
        storeReady()
        const page = open()
        const toggle = item(page, "connectionToggle")
        if (data.hold) {
            HomeFixture.holdConnect()
            click(toggle)
            tryVerify(() => toggle.busy)
        } else {
            connect(page)
        }
        toasts.clear()
        click(item(page, "pinnedButton"))
        compare(toastTexts(), [data.toast])
        compare(pushes.count, 0)
        HomeFixture.releaseConnect()
    }

    function test_change_opens_the_list_and_takes_its_choice() {
        storeReady()
        const page = open()
        click(item(page, "pinnedButton"))
        compare(pushes.count, 1)
        const push = lastPush()
        verify(String(push[0]).endsWith("/servers/ServerListPage.qml"), String(push[0]))
        const properties = push[1]
        compare(properties.currentIndex, 0)
        compare(properties.isLoadBalancing, false)

        // The list stores a choice and reports it, then closes with it.
        verify(HomeFixture.storeIndex(2))
        properties.onChanged()
        properties.onClosed(2)
        const card = item(page, "locationCard")
        compare(card.name, "Tokyo 03")
        compare(page.controller.selectedIndex, 2)
        compare(toastTexts(), [])
    }

    function test_closing_the_list_without_a_choice_changes_nothing() {
        storeReady()
        const page = open()
        item(page, "pinnedButton").forceActiveFocus()
        keyClick(Qt.Key_Return)
        const properties = lastPush()[1]
        properties.onClosed(undefined)
        compare(item(page, "locationCard").name, "Hanoi 01")
        compare(page.controller.selectedIndex, 0)
    }

    function test_a_choice_after_home_left_changes_nothing() {
        storeReady()
        const page = open()
        click(item(page, "pinnedButton"))
        const properties = lastPush()[1]
        Navigator.leave(page)
        properties.onClosed(2)
        compare(item(page, "locationCard").name, "Hanoi 01")
        compare(page.controller.selectedIndex, 0)
    }

    function test_balancing_change_while_connected_applies_next_time() {
        storeReady()
        verify(HomeFixture.setLoadBalanced(true))
        const page = open()
        connect(page)
        toasts.clear()
        click(item(page, "pinnedButton"))
        const properties = lastPush()[1]
        compare(properties.isLoadBalancing, true)
        compare(properties.currentIndex, 0)
        verify(HomeFixture.storeProfileIndex(2))
        properties.onClosed(2)
        compare(toastTexts(), ["Chế độ mới áp dụng ở lần kết nối tiếp theo"])
        // The connection keeps the profile it was made with.
        compare(item(page, "locationCard").name, "Load Balancing · Ping thấp nhất")
    }

    function test_a_list_imported_while_open_shows_at_once() {
        storeReady()
        const route = HomeFixture.newStateModel()
        const page = open({ model: route })
        const card = item(page, "locationCard")
        compare(card.name, "Hanoi 01")

        verify(HomeFixture.storeServers(["Osaka 05", "Seoul 06"], ["JP", "KR"]))
        route.doTimeServerChange()
        compare(card.name, "Osaka 05")
        compare(String(card.flagSource), String(Assets.roundFlag("JP")))
    }

    // ---- Header and footer ------------------------------------------------------

    function test_menu_opens_the_settings() {
        const page = open()
        const menu = item(page, "menuButton")
        compare(menu.Accessible.name, "Cài đặt")
        click(menu)
        verify(String(lastPush()[0]).endsWith("/settings/SettingExPage.qml"), String(lastPush()[0]))
    }

    function test_device_hash_is_masked_and_copied_whole() {
        verify(HomeFixture.storePlan(0, 0, null))
        HomeFixture.clearClipboard()
        const page = open()
        const hash = Qt.md5(HomeFixture.deviceIdText)
        const masked = hash.substring(0, 8) + "…" + hash.substring(26)
        tryCompare(item(page, "deviceLine"), "text", "ID 4821  ·  HWID " + masked)

        click(item(page, "deviceRow"))
        compare(toastTexts(), ["Đã sao chép Device ID"])
        compare(HomeFixture.clipboardText(), hash)

        item(page, "deviceRow").forceActiveFocus()
        keyClick(Qt.Key_Space)
        compare(toasts.count, 2)
        compare(item(page, "privacyText").text, "Tovana không lưu nhật ký hoạt động")
    }

    function test_tab_order_follows_the_layout() {
        storeReady()
        const page = open()
        item(page, "menuButton").forceActiveFocus()
        const order = ["connectionToggle", "pinnedButton", "deviceRow"]
        for (let i = 0; i < order.length; ++i) {
            keyClick(Qt.Key_Tab)
            verify(item(page, order[i]).activeFocus, order[i])
        }
    }

    function test_wide_window_centres_the_content() {
        const page = createTemporaryObject(homeScreen, testCase, { width: 1200 })
        verify(page)
        const column = item(page, "pageShellColumn")
        verify(column.width <= Theme.contentMaxWidth)
        const left = column.mapToItem(page, 0, 0).x
        verify(Math.abs(left + column.width / 2 - 600) <= 1, "column centre " + (left + column.width / 2))
    }
}
