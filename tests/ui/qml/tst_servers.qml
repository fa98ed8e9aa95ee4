import QtQuick
import QtQuick.Controls
import QtTest
import Tovana

// The server list screen, driven through mouse and keys: search, choice,
// balancing profiles, back, and what it stores.
UiTestCase {
    id: testCase
    name: "ServerList"
    when: windowShown
    visible: true
    width: 420
    height: 780

    Component { id: listPage; ServerListPage { width: 420; height: 780 } }
    Component { id: homeStandIn; Item { objectName: "homeStandIn" } }

    // The window's screen stack, as the root carries out the navigation
    // requests (active only in the test that uses it).
    StackView {
        id: stack
        anchors.fill: parent
        visible: testCase.stackInUse
        onDepthChanged: if (testCase.stackInUse) Navigator.depth = depth
    }
    property bool stackInUse: false
    Connections {
        target: Navigator
        enabled: testCase.stackInUse
        function onPushRequested(screen, properties, model) {
            Navigator.adopt(stack.push(screen, properties, StackView.Immediate), model)
        }
        function onPopRequested() {
            Navigator.leave(stack.currentItem)
            stack.pop(StackView.Immediate)
        }
    }

    property int changedCalls: 0
    property var closedResults: []

    SignalSpy { id: toasts; target: Toaster; signalName: "showRequested" }

    function init() {
        TestStore.reset()
        changedCalls = 0
        closedResults = []
        toasts.clear()
    }

    function cleanup() {
        if (stackInUse) {
            stack.clear(StackView.Immediate)
            stackInUse = false
            Navigator.depth = 0
        }
    }

    // The stored list (DATA_LIST): an array of the servers' JSON texts.
    function storeServers(names) {
        const servers = names.map((name, i) => JSON.stringify({
            name: name, info: null, data: "vless://unreachable-" + i,
            flag: ["SG", "VN", "JP", "US"][i % 4], ping: null
        }))
        TestStore.setString("DATA_LIST", JSON.stringify(servers))
    }

    function numbered(count) {
        const names = []
        for (let i = 0; i < count; ++i)
            names.push("Server " + i)
        return names
    }

    function openPage(properties) {
        const callbacks = {
            onChanged: function() { testCase.changedCalls += 1 },
            onClosed: function(result) { testCase.closedResults = testCase.closedResults.concat([result]) }
        }
        const page = createTemporaryObject(listPage, testCase, Object.assign(callbacks, properties))
        verify(page)
        // As the window's screen stack does for the screen on top.
        page.forceActiveFocus()
        waitForRendering(page)
        return page
    }

    // The shown tile of a full-list index (not one the list keeps for reuse).
    function tileOf(page, sourceIndex) {
        const list = findChild(page, "serverList")
        const tiles = list.contentItem.children
        for (let i = 0; i < tiles.length; ++i) {
            if (!tiles[i].recycling && tiles[i].objectName === "serverTile_" + sourceIndex)
                return tiles[i]
        }
        return null
    }

    function typeText(text) {
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i])
    }

    function test_the_home_screen_opens_it_through_navigation_and_gets_the_choice() {
        storeServers(numbered(4))
        stackInUse = true
        stack.push(homeStandIn, {}, StackView.Immediate)
        const calls = []
        Navigation.pushScreen("ServerListPage", {
            currentIndex: 1,
            isLoadBalancing: false,
            onChanged: function() { calls.push("changed") },
            onClosed: function(result) { calls.push("closed " + result) }
        })
        compare(stack.depth, 2)
        const page = stack.currentItem
        compare(page.objectName, "serverListPage")
        compare(page.listState.selectedIndex, 1)
        waitForRendering(page)

        click(tileOf(page, 3))

        tryCompare(stack, "depth", 1)
        compare(calls, ["changed", "closed 3"])
        compare(TestStore.getInt("DATA_INDEX"), 3)
    }

    function test_refresh_without_a_subscription_shows_the_download_error() {
        storeServers(numbered(2))
        const page = openPage({ currentIndex: 0 })
        const refresh = findChild(page, "refreshButton")
        compare(refresh.iconName, "refresh-cw")

        click(refresh)

        tryCompare(toasts, "count", 1)
        compare(toasts.signalArguments[0][0], S.updateServerFailed + ": Không tìm thấy URL")
        compare(toasts.signalArguments[0][1], Toaster.Err)
        tryCompare(page.listState, "downloading", false)
        compare(refresh.iconName, "refresh-cw")
        compare(findChild(page, "serverList").count, 2)
        compare(changedCalls, 0)
        compare(closedResults.length, 0)
    }

    function test_a_search_and_a_click_on_the_only_match_stores_its_full_list_index() {
        storeServers(["Hà Nội 01", "Singapore 02", "Tokyo 03"])
        const page = openPage({ currentIndex: 0 })
        click(findChild(page, "searchField"))
        typeText("  TOK")

        tryCompare(page.listState.filter, "count", 1)
        const tile = tileOf(page, 2)
        verify(tile, "the third server is shown")
        compare(findChild(tile, "serverName").text, "Tokyo 03")
        click(tile)

        tryVerify(() => closedResults.length === 1, 2000)
        compare(closedResults[0], 2)
        compare(changedCalls, 1)
        compare(TestStore.getInt("DATA_INDEX"), 2)
        compare(TestStore.getInt("LOAD_BALANCING_PROFILE_INDEX"), undefined)
    }

    function test_balancing_mode_lists_the_three_profiles_and_stores_the_choice_data() {
        return [
            { tag: "lowest ping", index: 0, title: "Load Balancing · Ping thấp nhất" },
            { tag: "stable", index: 1, title: "Load Balancing · Ổn định" },
            { tag: "round robin", index: 2, title: "Load Balancing · Luân phiên" },
        ]
    }

    function test_balancing_mode_lists_the_three_profiles_and_stores_the_choice(data) {
        storeServers(numbered(5))
        const page = openPage({ isLoadBalancing: true, currentIndex: 4 })
        compare(findChild(page, "serverListTitle").text, "Load Balancing · 5 máy chủ")
        compare(findChild(page, "serverList").count, 3)
        for (let i = 0; i < 3; ++i) {
            const tile = tileOf(page, i)
            verify(tile, "profile " + i)
            compare(findChild(tile, "serverTag").label, "5 MÁY CHỦ")
            verify(!findChild(tile, "latencyIndicator").visible, "no latency in balancing mode")
            compare(tile.selected, i === 0, "the stored profile (none: 0) is marked")
        }
        const tile = tileOf(page, data.index)
        compare(findChild(tile, "serverName").text, data.title)

        click(tile)

        tryVerify(() => closedResults.length === 1, 2000)
        compare(closedResults[0], data.index)
        compare(changedCalls, 1)
        compare(TestStore.getInt("LOAD_BALANCING_PROFILE_INDEX"), data.index)
        compare(TestStore.getInt("DATA_INDEX"), undefined)
    }

    function test_back_closes_once_without_a_result_data() {
        return [
            { tag: "back button", escape: false },
            { tag: "escape key", escape: true },
        ]
    }

    function test_back_closes_once_without_a_result(data) {
        storeServers(numbered(3))
        const page = openPage({ currentIndex: 1 })
        for (let i = 0; i < 2; ++i) {
            if (data.escape)
                keyClick(Qt.Key_Escape)
            else
                click(findChild(page, "backButton"))
        }
        compare(closedResults.length, 1)
        compare(closedResults[0], undefined)
        compare(changedCalls, 0)
        compare(TestStore.getInt("DATA_INDEX"), undefined)
    }

    function test_titles_hints_and_empty_texts_data() {
        return [
            { tag: "servers", balancing: false, title: "Vị trí", hint: "Tìm thành phố hoặc quốc gia...",
              empty: "Không tìm thấy máy chủ" },
            { tag: "balancing", balancing: true, title: "Load Balancing · 2 máy chủ", hint: "Tìm chế độ cân bằng...",
              empty: "Không tìm thấy chế độ cân bằng" },
        ]
    }

    function test_titles_hints_and_empty_texts(data) {
        storeServers(["Hà Nội", "Đà Nẵng"])
        const page = openPage({ isLoadBalancing: data.balancing })
        compare(findChild(page, "serverListTitle").text, data.title)
        const field = findChild(page, "searchField")
        compare(field.placeholderText, data.hint)
        const empty = findChild(page, "emptyText")
        verify(!empty.visible)

        typeText("zzz")
        compare(field.text, "zzz")
        tryCompare(empty, "visible", true)
        compare(empty.text, data.empty)
        compare(findChild(page, "serverList").count, 0)
    }

    function test_keys_move_through_the_list_and_enter_chooses() {
        storeServers(numbered(6))
        const page = openPage({ currentIndex: 0 })
        const list = findChild(page, "serverList")
        verify(findChild(page, "searchField").activeFocus, "the search is focused on opening")

        keyClick(Qt.Key_Down)
        verify(list.activeFocus)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        compare(list.currentIndex, 2)
        verify(findChild(list.currentItem, "tileFocusRing").visible)
        keyClick(Qt.Key_Return)

        tryVerify(() => closedResults.length === 1, 2000)
        compare(closedResults[0], 2)
        compare(TestStore.getInt("DATA_INDEX"), 2)
    }

    function test_typing_on_the_list_goes_to_the_search_and_enter_takes_the_first_match() {
        storeServers(["Alpha", "Bravo", "Charlie", "Bravo Two"])
        const page = openPage({ currentIndex: 0 })
        const field = findChild(page, "searchField")
        keyClick(Qt.Key_Down)
        verify(findChild(page, "serverList").activeFocus)

        typeText("bra")
        verify(field.activeFocus)
        compare(field.text, "bra")
        tryCompare(page.listState.filter, "count", 2)
        keyClick(Qt.Key_Return)

        tryVerify(() => closedResults.length === 1, 2000)
        compare(closedResults[0], 1)
    }

    function test_ctrl_f_focuses_the_search() {
        storeServers(numbered(3))
        const page = openPage({})
        keyClick(Qt.Key_Down)
        verify(!findChild(page, "searchField").activeFocus)
        keySequence(StandardKey.Find)
        verify(findChild(page, "searchField").activeFocus)
    }

    function test_tab_follows_the_layout() {
        storeServers(numbered(3))
        const page = openPage({})
        const back = findChild(page, "backButton")
        back.forceActiveFocus(Qt.TabFocusReason)
        const order = [back, findChild(page, "sortByLatencyButton"), findChild(page, "measureAgainButton"),
                       findChild(page, "refreshButton"), findChild(page, "searchField"),
                       findChild(page, "serverList")]
        for (let i = 1; i < order.length; ++i) {
            keyClick(Qt.Key_Tab)
            verify(order[i].activeFocus, order[i].objectName)
        }
        const n = order.length
        keyClick(Qt.Key_Backtab)
        verify(order[n - 2].activeFocus)
        keyClick(Qt.Key_Backtab)
        verify(order[n - 3].activeFocus)
        verify(order[n - 3].visualFocus, "the refresh button shows its focus ring")
    }

    // ---- Order by latency ----------------------------------------------------

    // The page with its probes dropped and these results shown (by full-list index).
    function openWithLatencies(names, latencies, properties) {
        storeServers(names)
        const page = openPage(properties || { currentIndex: 0 })
        // Opened now, so that the probes after the first frame do not come later.
        page.listState.open()
        page.listState.showLatencies(latencies)
        return page
    }

    // The shown rows as full-list indices, top to bottom.
    function shownOrder(page) {
        const out = []
        for (let row = 0; row < page.listState.filter.count; ++row)
            out.push(page.listState.filter.sourceIndex(row))
        return out
    }

    // The tiles on screen, top to bottom, as full-list indices.
    function tilesOnScreen(page) {
        const list = findChild(page, "serverList")
        const tiles = []
        const kids = list.contentItem.children
        for (let i = 0; i < kids.length; ++i) {
            if (kids[i].objectName.startsWith("serverTile_") && !kids[i].recycling && kids[i].visible)
                tiles.push(kids[i])
        }
        tiles.sort((a, b) => a.y - b.y)
        return tiles.map(t => t.sourceIndex)
    }

    function test_the_order_by_latency_puts_timeouts_and_unmeasured_last_and_a_tap_stores_the_full_list_index() {
        const page = openWithLatencies(numbered(6), [300, -1, 42, null, 7, 42])
        const sort = findChild(page, "sortByLatencyButton")
        verify(sort.visible)
        verify(!sort.checked)
        compare(tilesOnScreen(page), [0, 1, 2, 3, 4, 5])

        click(sort)

        verify(sort.checked)
        compare(page.listState.sortByLatency, true)
        compare(shownOrder(page), [4, 2, 5, 0, 1, 3])
        tryVerify(() => JSON.stringify(tilesOnScreen(page)) === JSON.stringify([4, 2, 5, 0, 1, 3]), 2000)
        const second = tileOf(page, 2)
        compare(findChild(second, "latencyText").text, "42 ms")
        compare(findChild(tileOf(page, 1), "latencyText").text, "timeout")

        // The second tile from the top is the third server.
        click(second)

        tryVerify(() => closedResults.length === 1, 2000)
        compare(closedResults[0], 2)
        compare(TestStore.getInt("DATA_INDEX"), 2)
    }

    function test_the_order_by_latency_is_remembered_and_can_be_turned_off() {
        const names = numbered(4)
        let page = openWithLatencies(names, [90, 30, null, 60])
        click(findChild(page, "sortByLatencyButton"))
        compare(shownOrder(page), [1, 3, 0, 2])
        tryVerify(() => TestStore.getBool("SORT_BY_LATENCY"), 2000)
        destroyNow(page)

        page = openWithLatencies(names, [90, 30, null, 60])
        const sort = findChild(page, "sortByLatencyButton")
        verify(sort.checked, "the choice survives reopening")
        // The results arrived after the order was taken: they move the rows in their batch.
        tryVerify(() => JSON.stringify(shownOrder(page)) === JSON.stringify([1, 3, 0, 2]), 2000)

        click(sort)
        verify(!sort.checked)
        compare(shownOrder(page), [0, 1, 2, 3])
        tryVerify(() => !TestStore.getBool("SORT_BY_LATENCY"), 2000)
    }

    function test_the_sort_and_measure_buttons_work_from_the_keyboard() {
        const page = openWithLatencies(numbered(3), [50, 10, 30])
        const sort = findChild(page, "sortByLatencyButton")
        const measure = findChild(page, "measureAgainButton")
        compare(sort.Accessible.name, "Sắp xếp theo độ trễ")
        compare(sort.hint, "Sắp xếp theo độ trễ")
        compare(measure.hint, "Đo lại")

        sort.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        verify(page.listState.sortByLatency)
        compare(shownOrder(page), [1, 2, 0])
        keyClick(Qt.Key_Return)
        verify(!page.listState.sortByLatency)
        compare(shownOrder(page), [0, 1, 2])

        verify(!page.listState.probing)
        measure.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Return)
        // Probed anew: the unreadable links fail, each shown as a timeout.
        for (let i = 0; i < 3; ++i)
            tryCompare(findChild(tileOf(page, i), "latencyText"), "text", "timeout", 10000)
        tryCompare(page.listState, "probing", false, 5000)
    }

    function test_rows_do_not_move_under_a_press_and_the_click_takes_the_pressed_server() {
        const page = openWithLatencies(numbered(5), [10, 20, 30, 40, 50])
        click(findChild(page, "sortByLatencyButton"))
        compare(shownOrder(page), [0, 1, 2, 3, 4])
        const first = tileOf(page, 0)
        const y = first.y

        mousePress(first)
        // New results that would move the first server to the end.
        page.listState.showLatencies([90, 20, 30, 40, 50])
        tryCompare(findChild(first, "latencyText"), "text", "90 ms")
        // The reorder interval ends (what its timer does) while the press lasts.
        page.listState.filter.reorderNow()
        compare(shownOrder(page), [0, 1, 2, 3, 4], "held while pressed")
        compare(first.sourceIndex, 0)
        compare(first.y, y)
        mouseRelease(first)

        tryVerify(() => closedResults.length === 1, 2000)
        compare(closedResults[0], 0)
        compare(TestStore.getInt("DATA_INDEX"), 0)
    }

    function test_results_reorder_in_batches_and_the_keyboard_entry_stays_current() {
        const page = openWithLatencies(numbered(4), [10, 20, 30, 40])
        click(findChild(page, "sortByLatencyButton"))
        const list = findChild(page, "serverList")
        list.forceActiveFocus()
        list.currentIndex = 1
        compare(page.listState.filter.sourceIndex(list.currentIndex), 1)

        page.listState.showLatencies([10, 90, 30, 40])
        compare(shownOrder(page), [0, 1, 2, 3], "not at once")
        tryVerify(() => JSON.stringify(shownOrder(page)) === JSON.stringify([0, 2, 3, 1]), 2000)
        compare(list.currentIndex, 3, "the current entry moved with its server")
        keyClick(Qt.Key_Return)
        tryVerify(() => closedResults.length === 1, 2000)
        compare(closedResults[0], 1)
    }

    function test_balancing_mode_has_no_order_or_measure_buttons() {
        storeServers(numbered(3))
        TestStore.setBool("SORT_BY_LATENCY", true)
        const page = openPage({ isLoadBalancing: true })
        verify(!findChild(page, "sortByLatencyButton").visible)
        verify(!findChild(page, "measureAgainButton").visible)
        compare(shownOrder(page), [0, 1, 2])
    }

    function test_opens_with_the_chosen_server_in_view() {
        storeServers(numbered(200))
        const page = openPage({ currentIndex: 150 })
        const list = findChild(page, "serverList")
        let tile = null
        tryVerify(() => (tile = tileOf(page, 150)) !== null, 2000)
        const top = tile.mapToItem(list, 0, 0).y
        verify(top >= 0 && top + tile.height <= list.height, "tile at " + top)
        verify(tile.selected)
        verify(findChild(tile, "selectedMark").visible)
        compare(list.currentIndex, 150)
    }

    function test_failed_probes_show_timeout() {
        storeServers(numbered(3))
        const page = openPage({})
        // The stored links cannot be read: every probe fails.
        for (let i = 0; i < 3; ++i) {
            const tile = tileOf(page, i)
            tryCompare(findChild(tile, "latencyText"), "text", "timeout", 10000)
            compare(tile.latencyState, ServerListModel.Timeout)
        }
        tryCompare(page.listState, "probing", false, 5000)
    }
}
