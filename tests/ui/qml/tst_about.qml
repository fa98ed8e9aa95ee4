import QtQuick
import QtTest
import Tovana

// The about screen, the support and hotline sheets, and the web page screen
// without a web engine (empty address, no web view). The platform's URL
// launcher is AboutFixture's recorder.
UiTestCase {
    id: testCase
    name: "About"
    when: windowShown
    visible: true
    width: 420
    height: 780

    Component { id: aboutScreen; AboutPage { width: 420; height: 780 } }
    Component { id: webScreen; WebViewWidgetCustom { width: 420; height: 780 } }

    SignalSpy { id: toasts; target: Toaster; signalName: "showRequested" }
    SignalSpy { id: pops; target: Navigator; signalName: "popRequested" }

    // The screens under test sit on top of another one (Navigator pops only then).
    property int depthBefore: 0

    function init() {
        depthBefore = Navigator.depth
        Navigator.depth = 2
        AboutFixture.install(true)
        AboutFixture.setVersion("1.4.2")
        toasts.clear()
        pops.clear()
    }

    function cleanup() {
        Navigator.depth = depthBefore
        AboutFixture.uninstall()
    }

    function open() {
        const page = createTemporaryObject(aboutScreen, testCase)
        verify(page)
        page.forceActiveFocus()
        return page
    }

    function item(parent, name) {
        const found = findChild(parent, name)
        verify(found, name)
        return found
    }

    function sheetItem(sheet, name) {
        return item(sheet.contentItem, name)
    }

    function openSupportSheet(page) {
        click(item(page, "supportRow"))
        const sheet = page.supportSheet
        tryCompare(sheet, "opened", true)
        return sheet
    }

    function toastTexts() {
        const texts = []
        for (let i = 0; i < toasts.count; ++i)
            texts.push(toasts.signalArguments[i][0])
        return texts
    }

    // ---- About screen ------------------------------------------------------------------

    function test_version_line_data() {
        return [
            { tag: "bundle version", version: "1.4.2", line: "Phiên bản 1.4.2" },
            { tag: "unreadable version", version: "", line: "Phiên bản..." },
        ]
    }

    function test_version_line(data) {
        AboutFixture.setVersion(data.version)
        const page = open()
        compare(item(page, "versionLine").text, data.line)
    }

    function test_texts_of_the_screen() {
        const page = open()
        compare(item(page, "aboutTitle").text, "Thông tin ứng dụng")
        compare(item(page, "productName").text, "Tovana")
        compare(item(page, "contactSection").text, "LIÊN HỆ & HỖ TRỢ")
        compare(item(page, "supportRow").text, "Hỗ trợ kỹ thuật")
        compare(item(page, "websiteRow").text, "Website")
        compare(item(page, "footerLine").text, "© " + new Date().getFullYear() + " Tovana")
        const back = item(page, "backButton")
        compare(back.width, 48)
        compare(back.height, 48)
    }

    function test_back_arrow_and_escape_pop_the_screen() {
        const page = open()
        click(item(page, "backButton"))
        compare(pops.count, 1)
        page.forceActiveFocus()
        keyClick(Qt.Key_Escape)
        compare(pops.count, 2)
    }

    function test_website_row_opens_the_product_site() {
        const page = open()
        click(item(page, "websiteRow"))
        compare(AboutFixture.launched, [AboutFixture.website()])
        compare(toasts.count, 0)
        verify(!page.supportSheet.visible)
    }

    function test_rows_work_from_the_keyboard() {
        const page = open()
        const support = item(page, "supportRow")
        const website = item(page, "websiteRow")
        support.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Tab)
        verify(website.activeFocus)
        keyClick(Qt.Key_Space)
        compare(AboutFixture.launched, [AboutFixture.website()])
        keyClick(Qt.Key_Backtab)
        verify(support.activeFocus)
        keyClick(Qt.Key_Return)
        tryCompare(page.supportSheet, "opened", true)
    }

    // ---- Support sheet -----------------------------------------------------------------

    function test_support_sheet_lists_four_channels_in_order() {
        const page = open()
        const sheet = openSupportSheet(page)
        compare(sheetItem(sheet, "sheetTitle").text, "Hỗ trợ 24/7")
        compare(sheetItem(sheet, "sheetSubtitle").text, "Đội hỗ trợ phản hồi trong vòng 15 phút, kể cả cuối tuần.")
        const expected = [
            { key: "zalo", title: "Zalo", subtitle: "Kênh chính · tiếng Việt", color: "#0068ff" },
            { key: "telegram", title: "Telegram", subtitle: AboutFixture.telegramHandle() + " · русский / tiếng Việt", color: "#0088cc" },
            { key: "whatsapp", title: "WhatsApp", subtitle: "Nhóm hỗ trợ", color: "#25d366" },
            { key: "hotline", title: "Hotline", subtitle: "Gọi trực tiếp", color: "#e50914" },
        ]
        let previousY = -1
        for (let i = 0; i < expected.length; ++i) {
            const card = sheetItem(sheet, "supportChannel_" + expected[i].key)
            compare(item(card, "channelTitle").text, expected[i].title)
            compare(item(card, "channelSubtitle").text, expected[i].subtitle)
            const tile = item(card, "channelTile")
            compare(tile.width, 40)
            compare(tile.height, 40)
            const base = Qt.color(expected[i].color)
            verify(Qt.colorEqual(tile.color, Qt.rgba(base.r, base.g, base.b, 0.14)), expected[i].key + " tile")
            verify(card.shadow)
            verify(card.y > previousY, expected[i].key + " below the one before")
            previousY = card.y
        }
    }

    function test_a_channel_closes_the_sheet_then_opens_its_link_data() {
        return [
            { tag: "zalo", link: () => AboutFixture.zaloLink() },
            { tag: "telegram", link: () => AboutFixture.telegramLink() },
            { tag: "whatsapp", link: () => AboutFixture.whatsappLink() },
        ]
    }

    function test_a_channel_closes_the_sheet_then_opens_its_link(data) {
        const page = open()
        const sheet = openSupportSheet(page)
        click(sheetItem(sheet, "supportChannel_" + data.tag))
        compare(AboutFixture.launched, [data.link()])
        tryCompare(sheet, "visible", false)
        verify(!sheet.hotlineSheet.visible)
        compare(toasts.count, 0)
    }

    function test_the_sheet_works_from_the_keyboard() {
        const page = open()
        const sheet = openSupportSheet(page)
        const zalo = sheetItem(sheet, "supportChannel_zalo")
        // Tab leads from the sheet's close button to the channels, in order.
        for (let i = 0; i < 3 && !zalo.activeFocus; ++i)
            keyClick(Qt.Key_Tab)
        verify(zalo.activeFocus, "the first channel takes the focus")
        keyClick(Qt.Key_Tab)
        verify(sheetItem(sheet, "supportChannel_telegram").activeFocus)
        keyClick(Qt.Key_Return)
        compare(AboutFixture.launched, [AboutFixture.telegramLink()])
        tryCompare(sheet, "visible", false)

        const again = openSupportSheet(page)
        keyClick(Qt.Key_Escape)
        tryCompare(again, "visible", false)
        compare(AboutFixture.launched.length, 1)
        compare(pops.count, 0)
    }

    function test_scrim_is_dark_at_45_percent() {
        const page = open()
        const sheet = openSupportSheet(page)
        verify(Qt.colorEqual(Theme.scrimStrong, Qt.rgba(0, 0, 0, 0.45)))
        const scrim = findChild(sheet.parent, "sheetScrim")
        verify(scrim)
        verify(Qt.colorEqual(scrim.color, Theme.scrimStrong))
    }

    // ---- Hotline sheet -----------------------------------------------------------------

    function test_hotline_opens_the_hotline_sheet_with_every_number() {
        const page = open()
        const sheet = openSupportSheet(page)
        click(sheetItem(sheet, "supportChannel_hotline"))
        const hotlines = sheet.hotlineSheet
        tryCompare(hotlines, "opened", true)
        tryCompare(sheet, "visible", false)
        compare(AboutFixture.launched, [])
        compare(sheetItem(hotlines, "sheetTitle").text, "Chọn số hotline")
        verify(!sheetItem(hotlines, "sheetSubtitle").visible)
        const expected = AboutFixture.hotlines()
        compare(expected.length, 3)
        for (let i = 0; i < expected.length; ++i) {
            const card = sheetItem(hotlines, "hotlineCard_" + i)
            compare(item(card, "hotlineNumber").text, expected[i].display)
            const flag = item(card, "hotlineFlag")
            compare(flag.width, 30)
            compare(flag.height, 22)
            compare(flag.radius, 4)
        }
        compare(item(sheetItem(hotlines, "hotlineCard_0"), "hotlineFlag").code, "RU")
        compare(item(sheetItem(hotlines, "hotlineCard_1"), "hotlineFlag").code, "VN")
        verify(findChild(hotlines.contentItem, "hotlineCard_3") === null)
    }

    function test_a_hotline_closes_its_sheet_and_dials_data() {
        return [
            { tag: "first", index: 0 },
            { tag: "second", index: 1 },
            { tag: "third", index: 2 },
        ]
    }

    function test_a_hotline_closes_its_sheet_and_dials(data) {
        const page = open()
        const sheet = openSupportSheet(page)
        click(sheetItem(sheet, "supportChannel_hotline"))
        const hotlines = sheet.hotlineSheet
        tryCompare(hotlines, "opened", true)
        click(sheetItem(hotlines, "hotlineCard_" + data.index))
        compare(AboutFixture.launched, ["tel:" + AboutFixture.hotlines()[data.index].dial])
        tryCompare(hotlines, "visible", false)
    }

    // ---- Links that cannot be opened ----------------------------------------------------

    function test_a_link_that_cannot_be_opened_is_named_in_a_toast() {
        AboutFixture.setAnswer(false)
        const page = open()
        const sheet = openSupportSheet(page)
        click(sheetItem(sheet, "supportChannel_zalo"))
        tryCompare(sheet, "visible", false)
        // Toasts are masked as the log is: a link by its scheme and host.
        compare(toastTexts(), ["Không thể mở liên kết: " + AboutFixture.zaloLink().split("/").slice(0, 3).join("/")])
        compare(toasts.signalArguments[0][1], Toaster.Info)

        click(item(page, "websiteRow"))
        compare(toastTexts()[1], "Không thể mở liên kết: " + AboutFixture.website().split("/").slice(0, 3).join("/"))
    }

    function test_a_number_that_cannot_be_dialled_is_named_in_a_toast() {
        AboutFixture.setAnswer(false)
        const page = open()
        const sheet = openSupportSheet(page)
        click(sheetItem(sheet, "supportChannel_hotline"))
        tryCompare(sheet.hotlineSheet, "opened", true)
        click(sheetItem(sheet.hotlineSheet, "hotlineCard_2"))
        compare(toastTexts(), ["Không thể mở liên kết: tel:" + AboutFixture.hotlines()[2].dial])
    }

    function test_no_toast_once_the_screen_is_gone() {
        AboutFixture.setAnswer(false)
        const page = open()
        const sheet = openSupportSheet(page)
        Navigator.leave(page)
        click(sheetItem(sheet, "supportChannel_whatsapp"))
        compare(AboutFixture.launched, [AboutFixture.whatsappLink()])
        tryCompare(sheet, "visible", false)
        compare(toasts.count, 0)
    }

    // ---- Web page screen without a page ---------------------------------------------------

    function test_web_page_without_an_address_says_so() {
        const page = createTemporaryObject(webScreen, testCase,
                                           { model: AboutFixture.webRequest("Điều khoản & dịch vụ?", "", true) })
        verify(page)
        compare(item(page, "webPageTitle").text, "Tovana")
        compare(item(page, "webPageSubtitle").text, "Điều khoản & dịch vụ?")
        verify(item(page, "webPageMessage").visible)
        compare(item(page, "webPageMessageText").text, "Không có địa chỉ trang web để mở.")
        verify(!item(page, "openInBrowserButton").visible)
        compare(item(page, "webPageLoader").status, Loader.Null)
        compare(page.view, null)
    }

    function test_web_page_without_a_web_view_offers_the_browser() {
        const page = createTemporaryObject(webScreen, testCase,
                                           { model: AboutFixture.webRequest("Hướng dẫn", "https://example.test/guide", false) })
        verify(page)
        compare(item(page, "webPageLoader").status, Loader.Null)
        compare(item(page, "webPageMessageText").text,
                "Không thể hiển thị trang web trong ứng dụng. Bạn có thể mở trang này bằng trình duyệt.")
        const button = item(page, "openInBrowserButton")
        verify(button.visible)
        click(button)
        compare(AboutFixture.launched, ["https://example.test/guide"])
    }

    function test_web_page_over_plain_http_offers_the_browser_and_a_file_nothing() {
        const plain = createTemporaryObject(webScreen, testCase,
                                            { model: AboutFixture.webRequest("Hướng dẫn", "http://example.test/guide", false) })
        verify(plain)
        compare(item(plain, "webPageLoader").status, Loader.Null)
        compare(item(plain, "webPageMessageText").text,
                "Không thể hiển thị trang web trong ứng dụng. Bạn có thể mở trang này bằng trình duyệt.")
        const button = item(plain, "openInBrowserButton")
        verify(button.visible)
        click(button)
        compare(AboutFixture.launched, ["http://example.test/guide"])

        const file = createTemporaryObject(webScreen, testCase,
                                           { model: AboutFixture.webRequest("Hướng dẫn", "file:///etc/passwd", false) })
        verify(file)
        compare(item(file, "webPageLoader").status, Loader.Null)
        verify(item(file, "webPageMessage").visible)
        verify(!item(file, "openInBrowserButton").visible)
        compare(AboutFixture.launched, ["http://example.test/guide"])
    }

    function test_web_page_back_arrow_and_escape_pop() {
        const page = createTemporaryObject(webScreen, testCase, { model: AboutFixture.webRequest("x", "", true) })
        click(item(page, "backButton"))
        compare(pops.count, 1)
        page.forceActiveFocus()
        keyClick(Qt.Key_Escape)
        compare(pops.count, 2)
    }
}
