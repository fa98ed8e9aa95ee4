import QtQuick
import QtTest
import Tovana

// The log screen over the process's log ring (LogsFixture): the level filter
// and the search through input events, following the newest line, and the
// copied diagnostics.
UiTestCase {
    id: testCase
    name: "Logs"
    when: windowShown
    visible: true
    width: 420
    height: 700

    Component { id: logScreen; LogViewPage { width: 420; height: 700 } }

    SignalSpy { id: toasts; target: Toaster; signalName: "showRequested" }

    function init() {
        LogsFixture.reset()
        toasts.clear()
    }

    function open() {
        const page = createTemporaryObject(logScreen, testCase)
        verify(page)
        return page
    }

    function item(parent, name) {
        const found = findChild(parent, name)
        verify(found, name)
        return found
    }

    function type(text) {
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    function shownTexts(page) {
        const texts = []
        const model = page.logState.lines
        for (let row = 0; row < model.rowCount(); ++row)
            texts.push(model.data(model.index(row, 0), Qt.UserRole + 1))
        return texts
    }

    function test_levelFilterThroughTheSegment() {
        LogsFixture.add("info", "xray-core started")
        LogsFixture.add("warning", "proxy settings slow")
        LogsFixture.add("error", "core crashed")
        LogsFixture.add("info", "Log Desktop: dial tcp failed")
        const page = open()
        tryCompare(page.list, "count", 4)
        compare(item(page, "logTitle").text, "Nhật ký")

        click(item(page, "levelFilter_2"))
        tryCompare(page.list, "count", 2)
        compare(shownTexts(page), ["core crashed", "Log Desktop: dial tcp failed"])
        compare(page.logState.levelFilter, 2)

        click(item(page, "levelFilter_1"))
        tryCompare(page.list, "count", 3)

        // The keyboard reaches the segment too.
        const segment = item(page, "levelFilter")
        segment.forceActiveFocus()
        keyClick(Qt.Key_Left)
        tryCompare(page.list, "count", 4)
        compare(page.logState.levelFilter, 0)
    }

    function test_searchTyping() {
        LogsFixture.add("info", "Bypass IPs: 203.0.113.9")
        LogsFixture.add("info", "Starting xray-core on port 10808...")
        LogsFixture.add("info", "VPN stopped")
        const page = open()
        tryCompare(page.list, "count", 3)
        const field = item(page, "searchField")
        click(field)
        verify(field.activeFocus)
        type("XRAY")
        tryCompare(page.list, "count", 1)
        compare(shownTexts(page), ["Starting xray-core on port 10808..."])
        compare(item(page, "logCount").text, "1/3 dòng")

        type("zz")
        tryCompare(page.list, "count", 0)
        tryVerify(function() { return item(page, "logEmptyText").visible })
        compare(item(page, "logEmptyText").text, "Không có dòng phù hợp")

        field.selectAll()
        keyClick(Qt.Key_Backspace)
        tryCompare(page.list, "count", 3)
    }

    function test_followsTheNewestLineUntilScrolledUp() {
        LogsFixture.addMany(300, "line ")
        const page = open()
        const list = page.list
        tryCompare(list, "count", 300)
        tryCompare(list, "atYEnd", true)
        verify(page.following)
        const follow = item(page, "followButton")
        verify(!follow.visible)

        // New lines arrive: still at the end.
        LogsFixture.addMany(20, "more ")
        tryCompare(list, "count", 320)
        tryCompare(list, "atYEnd", true)

        // The wheel moves the list up: it stays there when lines arrive.
        mouseWheel(list, list.width / 2, list.height / 2, 0, 600)
        tryCompare(page, "following", false)
        tryCompare(list, "moving", false)
        verify(!list.atYEnd)
        verify(!page.following)
        const y = list.contentY
        tryCompare(follow, "visible", true)
        LogsFixture.addMany(10, "later ")
        tryCompare(list, "count", 330)
        handled()
        compare(list.contentY, y)
        verify(!list.atYEnd)

        // The button brings the newest line back and follows again.
        click(follow)
        verify(page.following)
        tryCompare(list, "atYEnd", true)
        verify(!follow.visible)
        LogsFixture.addMany(5, "last ")
        tryCompare(list, "count", 335)
        tryCompare(list, "atYEnd", true)

        // Keyboard: PageUp leaves the end, End comes back.
        list.forceActiveFocus()
        keyClick(Qt.Key_PageUp)
        verify(!page.following)
        keyClick(Qt.Key_End)
        verify(page.following)
        tryCompare(list, "atYEnd", true)
    }

    function test_copyDiagnosticsHoldsTheLinesAndNoSecret() {
        LogsFixture.addCapturedRun()
        const page = open()
        tryCompare(page.list, "count", 7)
        // A narrowed view does not narrow what is copied.
        click(item(page, "levelFilter_2"))
        click(item(page, "copyDiagnosticsButton"))
        const text = LogsFixture.clipboardText()
        verify(text.indexOf("App version: ") >= 0, text)
        verify(text.indexOf("OS: ") >= 0)
        verify(text.indexOf("Core version: ") >= 0)
        verify(text.indexOf("Connection mode: ") >= 0)
        verify(text.indexOf("Last 7 log lines:") >= 0)
        verify(text.indexOf("Log Desktop: xray-core started") >= 0)
        verify(text.indexOf("Log Desktop: VPN stopped") >= 0)
        verify(text.indexOf("GetURL Error: timeout for https://panel.example.vn") >= 0)
        const secrets = LogsFixture.secrets()
        for (let i = 0; i < secrets.length; ++i)
            verify(text.toLowerCase().indexOf(secrets[i].toLowerCase()) < 0, secrets[i])
        compare(toasts.count, 1)
        compare(toasts.signalArguments[0][0], "Đã sao chép chẩn đoán")

        // The same with the keyboard's copy, away from the search field.
        LogsFixture.clearClipboard()
        page.list.forceActiveFocus()
        keySequence(StandardKey.Copy)
        verify(LogsFixture.clipboardText().indexOf("Last 7 log lines:") >= 0)
    }

    function test_emptyLog() {
        const page = open()
        compare(page.list.count, 0)
        const empty = item(page, "logEmptyText")
        verify(empty.visible)
        compare(empty.text, "Chưa có dòng nhật ký nào")
        verify(!item(page, "followButton").visible)
    }
}
