import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import Tovana

// The shared components, driven through mouse and keyboard events only.
UiTestCase {
    id: testCase
    name: "Components"
    when: windowShown
    visible: true
    width: 420
    height: 760

    // Records what an action was called with.
    QtObject {
        id: calls
        property var values: []
        function record(value) { values = values.concat([value]) }
        function clear() { values = [] }
    }

    Component {
        id: toggleComponent
        BigHorizontalToggle {}
    }

    // A card between two buttons, over a mouse area that sees what the card lets through.
    Component {
        id: cardScene
        Item {
            property alias card: card
            property alias below: below
            property alias before: before
            property alias after: after
            width: 300
            height: 300

            MouseArea {
                id: below
                objectName: "below"
                anchors.fill: parent
                property int clicks: 0
                onClicked: clicks++
            }

            Column {
                width: parent.width
                spacing: 8
                TextButton { id: before; objectName: "before"; text: "Before" }
                TovCard {
                    id: card
                    width: parent.width
                    TovText { text: "Card" }
                }
                TextButton { id: after; objectName: "after"; text: "After" }
            }
        }
    }

    Component {
        id: logoComponent
        TovLogo {}
    }

    Component {
        id: toastScene
        Item {
            property alias toast: toast
            width: 420
            height: 200

            Toast {
                id: toast
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                width: 300
            }

            // As the window's root does it.
            Connections {
                target: Toaster
                function onShowRequested(text, kind, durationMs, maxLines) {
                    toast.show(text, kind, durationMs, maxLines)
                }
                function onDismissRequested() {
                    toast.dismiss()
                }
            }
        }
    }

    Component {
        id: stripComponent
        DataStrip { width: 360 }
    }

    Component {
        id: buttonComponent
        PrimaryButton { text: "Continue"; onClicked: calls.record(true) }
    }

    Component {
        id: sheetComponent
        BottomSheet {
            title: "Servers"
            subtitle: "Pick one"
            TovText { text: "Body" }
        }
    }

    Component {
        id: longSheetComponent
        BottomSheet {
            title: "Servers"
            scrollable: true
            Repeater {
                model: 40
                TovText { required property int index; text: "Server " + index }
            }
        }
    }

    Component {
        id: shellComponent
        AuthExactShellV2 {
            id: shell
            property int rows: 1
            property alias first: first
            width: 900
            height: 600
            TextButton { id: first; objectName: "first"; text: "First" }
            Repeater {
                model: shell.rows
                TovText { required property int index; text: "Row " + index; Layout.preferredHeight: 40 }
            }
            Item { objectName: "spacer"; Layout.fillHeight: true }
            TextButton { objectName: "last"; text: "Last" }
        }
    }

    Component {
        id: tickComponent
        TickRow { height: 14 }
    }

    Component {
        id: badgeComponent
        V6Badge {}
    }

    Component {
        id: pinnedComponent
        PinnedLocationCard {
            width: 360
            name: "Việt Nam"
            statusText: "Đang kết nối"
            buttonText: "Đổi"
        }
    }

    Component {
        id: cardComponent
        TovCard { width: 200; TovText { text: "Card" } }
    }

    function init() {
        calls.clear()
        AppModel.themeMode = AppModel.Light
    }

    function cleanup() {
        AppModel.themeMode = AppModel.Light
    }

    function findAll(item, name) {
        let found = []
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === name)
                found.push(child)
            found = found.concat(findAll(child, name))
        }
        return found
    }

    // --- BigHorizontalToggle ---------------------------------------------

    function test_toggle_input_data() {
        return [
            { tag: "tap turns on", value: false, busy: false, action: true, input: "mouse", expected: [true] },
            { tag: "tap turns off", value: true, busy: false, action: true, input: "mouse", expected: [false] },
            { tag: "space", value: false, busy: false, action: true, input: "space", expected: [true] },
            { tag: "enter", value: true, busy: false, action: true, input: "enter", expected: [false] },
            { tag: "tap while busy", value: false, busy: true, action: true, input: "mouse", expected: [] },
            { tag: "space while busy", value: true, busy: true, action: true, input: "space", expected: [] },
            { tag: "tap without action", value: false, busy: false, action: false, input: "mouse", expected: [] },
            { tag: "space without action", value: false, busy: false, action: false, input: "space", expected: [] },
        ]
    }

    function test_toggle_input(data) {
        const toggle = createTemporaryObject(toggleComponent, testCase, {
            value: data.value, busy: data.busy, action: data.action ? calls.record : null })
        verify(toggle)
        if (data.input === "mouse") {
            click(toggle)
        } else {
            toggle.forceActiveFocus()
            keyClick(data.input === "space" ? Qt.Key_Space : Qt.Key_Return)
        }
        compare(calls.values, data.expected)
        // The switch keeps no state of its own: only its owner changes the value.
        compare(toggle.value, data.value)
    }

    function test_toggle_knob_follows_the_value() {
        const toggle = createTemporaryObject(toggleComponent, testCase, { value: false })
        const knob = findChild(toggle, "toggleKnob")
        compare(knob.x, toggle.inset)
        toggle.value = true
        tryCompare(knob, "x", toggle.width - knob.width - toggle.inset)
        verify(findChild(toggle, "toggleMark").source.toString().endsWith("tovana-mark-color.svg"))
        toggle.value = false
        tryCompare(knob, "x", toggle.inset)
        verify(findChild(toggle, "toggleMark").source.toString().endsWith("tovana-mark-black.svg"))
    }

    function test_toggle_shows_the_arc_only_while_busy() {
        const toggle = createTemporaryObject(toggleComponent, testCase, { busy: false })
        const arc = findChild(toggle, "toggleBusyArc")
        verify(!arc.visible)
        toggle.busy = true
        verify(arc.visible)
    }

    // --- TovCard ---------------------------------------------------------

    function test_card_without_action_lets_taps_through_and_is_skipped_by_tab() {
        const scene = createTemporaryObject(cardScene, testCase)
        click(scene.card)
        compare(scene.below.clicks, 1)
        scene.before.forceActiveFocus()
        keyClick(Qt.Key_Tab)
        verify(!scene.card.activeFocus)
        verify(scene.after.activeFocus)
        compare(scene.card.Accessible.role, Accessible.Grouping)
    }

    function test_card_with_action_is_a_button_data() {
        return [
            { tag: "click", input: "mouse" },
            { tag: "enter", input: "enter" },
            { tag: "space", input: "space" },
        ]
    }

    function test_card_with_action_is_a_button(data) {
        const scene = createTemporaryObject(cardScene, testCase)
        scene.card.action = () => calls.record("card")
        if (data.input === "mouse") {
            click(scene.card)
            compare(scene.below.clicks, 0)
        } else {
            scene.before.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            verify(scene.card.activeFocus)
            keyClick(data.input === "enter" ? Qt.Key_Return : Qt.Key_Space)
        }
        compare(calls.values, ["card"])
        compare(scene.card.Accessible.role, Accessible.Button)
    }

    // --- TovLogo ---------------------------------------------------------

    function test_logo_sizes_data() {
        return [
            { tag: "horizontal 28", props: { kind: TovLogo.Horizontal, logoHeight: 28 }, width: 128, height: 28 },
            { tag: "horizontal 21", props: { kind: TovLogo.Horizontal, logoHeight: 21 }, width: 96, height: 21 },
            { tag: "horizontal 30", props: { kind: TovLogo.Horizontal, logoHeight: 30 }, width: 137, height: 30 },
            { tag: "tile", props: { kind: TovLogo.Tile, size: 64 }, width: 64, height: 64, plateRadius: 17.92 },
            { tag: "tile with radius", props: { kind: TovLogo.Tile, size: 64, radius: 10 }, width: 64, height: 64, plateRadius: 10 },
            { tag: "bare", props: { kind: TovLogo.Bare, size: 40 }, width: 40, height: 40 },
            { tag: "stacked", props: { kind: TovLogo.Stacked, logoWidth: 120 }, width: 120, height: 120 },
        ]
    }

    function test_logo_sizes(data) {
        const logo = createTemporaryObject(logoComponent, testCase, data.props)
        compare(logo.width, data.width)
        compare(logo.height, data.height)
        const plate = findChild(logo, "logoPlate")
        compare(plate.visible, data.plateRadius !== undefined)
        if (data.plateRadius !== undefined) {
            fuzzyCompare(plate.radius, data.plateRadius, 0.001)
            // The mark keeps 12 % of the size clear on every side.
            const image = findChild(logo, "logoImage")
            compare(image.width, logo.width - 2 * Math.round(logo.size * 0.12))
        }
    }

    function test_logo_artwork_follows_the_theme_data() {
        return [
            { tag: "tile", kind: TovLogo.Tile, light: "tovana-mark-color", dark: "tovana-mark-onnavy" },
            { tag: "bare", kind: TovLogo.Bare, light: "tovana-mark-color", dark: "tovana-mark-white" },
            { tag: "horizontal", kind: TovLogo.Horizontal, light: "tovana-logo-horizontal-color", dark: "tovana-logo-horizontal-white" },
            { tag: "stacked", kind: TovLogo.Stacked, light: "tovana-logo-stacked-color", dark: "tovana-logo-stacked-white" },
        ]
    }

    function test_logo_artwork_follows_the_theme(data) {
        const logo = createTemporaryObject(logoComponent, testCase, { kind: data.kind })
        const image = findChild(logo, "logoImage")
        verify(image.source.toString().endsWith("/" + data.light + ".svg"), image.source)
        compare(image.status, Image.Ready)
        AppModel.themeMode = AppModel.Dark
        tryVerify(() => image.source.toString().endsWith("/" + data.dark + ".svg"))
        compare(image.status, Image.Ready)
    }

    // --- Toast -----------------------------------------------------------

    readonly property string longText: "Không thể kết nối tới máy chủ. Vui lòng kiểm tra kết nối mạng của bạn "
                                       + "rồi thử lại sau ít phút nữa, hoặc chọn một máy chủ khác trong danh sách "
                                       + "các máy chủ đang hoạt động ở gần bạn nhất hiện nay."

    function test_toast_cuts_lines_per_kind_data() {
        return [
            { tag: "error", kind: Toaster.Err, maxLines: 0, lines: 3 },
            { tag: "info", kind: Toaster.Info, maxLines: 0, lines: 1 },
            { tag: "success", kind: Toaster.Success, maxLines: 0, lines: 1 },
            { tag: "info with two lines", kind: Toaster.Info, maxLines: 2, lines: 2 },
            { tag: "error with one line", kind: Toaster.Err, maxLines: 1, lines: 1 },
        ]
    }

    function test_toast_cuts_lines_per_kind(data) {
        const scene = createTemporaryObject(toastScene, testCase)
        Toaster.show(longText, data.kind, 3000, data.maxLines)
        const text = findChild(scene.toast, "toastText")
        compare(text.text, longText)
        compare(text.lineCount, data.lines)
        verify(text.truncated)
        tryCompare(scene.toast, "opacity", 1)
    }

    function test_toast_icon_per_kind_data() {
        return [
            { tag: "error", kind: Toaster.Err, icon: "circle-x" },
            { tag: "info", kind: Toaster.Info, icon: "info" },
            { tag: "success", kind: Toaster.Success, icon: "circle-check" },
        ]
    }

    function test_toast_icon_per_kind(data) {
        const scene = createTemporaryObject(toastScene, testCase)
        Toaster.show("Done", data.kind, 3000, 0)
        const icon = findChild(scene.toast, "toastIcon")
        verify(icon.source.toString().startsWith("image://icon/" + data.icon + "?"), icon.source)
        compare(findChild(scene.toast, "toastText").truncated, false)
    }

    function test_a_new_toast_replaces_the_current_one() {
        const scene = createTemporaryObject(toastScene, testCase)
        const text = findChild(scene.toast, "toastText")
        Toaster.show("First", Toaster.Info, 60000, 0)
        tryCompare(scene.toast, "opacity", 1)
        Toaster.show("Second", Toaster.Err, 300, 0)
        compare(text.text, "Second")
        compare(scene.toast.kind, Toaster.Err)
        // The second toast's own duration ends it.
        tryCompare(scene.toast, "visible", false, 3000)
    }

    function test_toast_is_dismissed() {
        const scene = createTemporaryObject(toastScene, testCase)
        Toaster.show("Saved", Toaster.Success, 60000, 0)
        tryCompare(scene.toast, "opacity", 1)
        Toaster.hide()
        tryCompare(scene.toast, "visible", false)
    }

    // --- DataStrip -------------------------------------------------------

    function test_strip_cells_share_the_width_equally() {
        const strip = createTemporaryObject(stripComponent, testCase, { model: [
            { value: "1", label: "PING" },
            { value: "1.00 KB", label: "DOWNLOAD", icon: "arrow-down" },
            { value: "00:12:45", label: "TIME" },
        ] })
        const cells = findAll(strip, "stripCell")
        compare(cells.length, 3)
        const dividers = findAll(strip, "stripDivider")
        compare(dividers.length, 2)
        for (let i = 1; i < cells.length; ++i)
            compare(cells[i].width, cells[0].width)
        fuzzyCompare(3 * cells[0].width + 2 + 2 * strip.border.width, strip.width, 0.001)

        // New figures change nothing of the layout.
        const height = strip.height
        const valueText = findAll(strip, "stripCellValue")[1]
        const valueHeight = valueText.height
        strip.model = [
            { value: "888", label: "PING" },
            { value: "1023.99 MB", label: "DOWNLOAD", icon: "arrow-down" },
            { value: "99:59:59", label: "TIME" },
        ]
        const after = findAll(strip, "stripCell")
        compare(after[1].width, cells[0].width)
        compare(strip.height, height)
        compare(findAll(strip, "stripCellValue")[1].height, valueHeight)
        // A long value is shrunk to the cell, not cut.
        const longValue = findAll(strip, "stripCellValue")[1]
        verify(!longValue.truncated)
        verify(longValue.contentWidth <= longValue.width + 0.5, longValue.contentWidth + " > " + longValue.width)
    }

    // --- Buttons ---------------------------------------------------------

    function test_primary_button_input_data() {
        return [
            { tag: "click", busy: false, input: "mouse", expected: [true] },
            { tag: "space", busy: false, input: "space", expected: [true] },
            { tag: "enter", busy: false, input: "enter", expected: [true] },
            { tag: "click while busy", busy: true, input: "mouse", expected: [] },
            { tag: "space while busy", busy: true, input: "space", expected: [] },
            { tag: "enter while busy", busy: true, input: "enter", expected: [] },
        ]
    }

    function test_primary_button_input(data) {
        const button = createTemporaryObject(buttonComponent, testCase, { busy: data.busy })
        compare(button.height, 52)
        if (data.input === "mouse") {
            if (data.busy)
                clickAnyway(button)
            else
                click(button)
        } else {
            button.forceActiveFocus()
            keyClick(data.input === "space" ? Qt.Key_Space : Qt.Key_Return)
            // Busy, the button keeps the focus.
            verify(button.activeFocus)
        }
        compare(calls.values, data.expected)
        compare(button.opacity, data.busy ? 0.7 : 1)
    }

    // --- BottomSheet -----------------------------------------------------

    function test_sheet_close_data() {
        return [
            { tag: "close button", closable: true, how: "button", closed: true },
            { tag: "escape", closable: true, how: "escape", closed: true },
            { tag: "tap outside", closable: true, how: "outside", closed: true },
            { tag: "close button refused", closable: false, how: "button", closed: false },
            { tag: "escape refused", closable: false, how: "escape", closed: false },
            { tag: "tap outside refused", closable: false, how: "outside", closed: false },
        ]
    }

    function test_sheet_close(data) {
        const sheet = createTemporaryObject(sheetComponent, testCase, { closable: data.closable })
        sheet.open()
        tryCompare(sheet, "opened", true)
        // At the bottom edge, never taller than 90 % of the window.
        const overlay = sheet.parent
        compare(sheet.y + sheet.height, overlay.height)
        verify(sheet.height <= overlay.height * 0.9)
        if (data.how === "button")
            click(findChild(sheet.contentItem, "sheetCloseButton"))
        else if (data.how === "escape")
            keyClick(Qt.Key_Escape)
        else
            click(overlay, overlay.width / 2, 10)
        if (data.closed) {
            tryCompare(sheet, "visible", false)
        } else {
            // A closing sheet stops being `opened` the moment its exit starts.
            handled()
            verify(sheet.opened)
        }
    }

    function test_sheet_is_at_most_ninety_percent_of_the_window() {
        const sheet = createTemporaryObject(longSheetComponent, testCase)
        sheet.open()
        tryCompare(sheet, "opened", true)
        const overlay = sheet.parent
        fuzzyCompare(sheet.height, overlay.height * 0.9, 1)
        const body = findChild(sheet.contentItem, "sheetBody")
        verify(body.interactive)
        sheet.close()
        tryCompare(sheet, "visible", false)
    }

    // --- AuthExactShellV2 -------------------------------------------------

    function test_shell_column_height_data() {
        // The page is 600 high with a margin of 20: the column's minimum is 560.
        return [
            { tag: "fixed, short", scrollable: false, natural: false, rows: 1, height: 560, scrolls: false },
            { tag: "fixed, long", scrollable: false, natural: false, rows: 40, height: 560, scrolls: false },
            { tag: "natural, short", scrollable: true, natural: true, rows: 1, height: 560, scrolls: false },
            { tag: "natural, long", scrollable: true, natural: true, rows: 40, height: -1, scrolls: true },
            { tag: "scrolling, short", scrollable: true, natural: false, rows: 1, height: -1, scrolls: false },
        ]
    }

    function test_shell_column_height(data) {
        const shell = createTemporaryObject(shellComponent, testCase, {
            scrollable: data.scrollable, naturalHeight: data.natural, rows: data.rows })
        const column = findChild(shell, "pageShellColumn")
        compare(column.height, data.height < 0 ? column.implicitHeight : data.height)
        compare(findChild(shell, "pageShellFlickable").interactive, data.scrolls)
        // Centred, Theme.contentMaxWidth wide, with the margin on both sides.
        const origin = column.mapToItem(shell, 0, 0)
        compare(column.width, Theme.contentMaxWidth - 40)
        compare(origin.x, (900 - Theme.contentMaxWidth) / 2 + 20)
        compare(origin.y, 20)
    }

    function test_shell_scrolls_from_the_keyboard_data() {
        return [
            { tag: "page down", keys: [Qt.Key_PageDown], moved: true },
            { tag: "down", keys: [Qt.Key_Down], moved: true },
            { tag: "end then home", keys: [Qt.Key_End, Qt.Key_Home], moved: false },
            { tag: "up at the top", keys: [Qt.Key_Up], moved: false },
        ]
    }

    function test_shell_scrolls_from_the_keyboard(data) {
        const shell = createTemporaryObject(shellComponent, testCase, { scrollable: true, rows: 40 })
        const flick = findChild(shell, "pageShellFlickable")
        shell.first.forceActiveFocus()
        for (const key of data.keys)
            keyClick(key)
        compare(flick.contentY > 0, data.moved)
        // Never past either end.
        keyClick(Qt.Key_End)
        compare(flick.contentY, flick.contentHeight - flick.height)
        keyClick(Qt.Key_PageDown)
        compare(flick.contentY, flick.contentHeight - flick.height)
    }

    function test_shell_brings_the_focused_item_into_view() {
        const shell = createTemporaryObject(shellComponent, testCase, { scrollable: true, rows: 40 })
        const flick = findChild(shell, "pageShellFlickable")
        const last = findChild(shell, "last")
        compare(flick.contentY, 0)
        last.forceActiveFocus()
        const y = last.mapToItem(flick, 0, 0).y
        verify(y >= 0 && y + last.height <= flick.height, "at " + y)
    }

    // --- TickRow ---------------------------------------------------------

    function test_ticks_are_a_centred_group_data() {
        return [ { tag: "100", width: 100 }, { tag: "401", width: 401 }, { tag: "360", width: 360 } ]
    }

    function test_ticks_are_a_centred_group(data) {
        const row = createTemporaryObject(tickComponent, testCase, { width: data.width })
        const ticks = findAll(row, "tick").sort((a, b) => a.x - b.x)
        verify(ticks.length > 1)
        const left = ticks[0].x
        const right = data.width - (ticks[ticks.length - 1].x + ticks[ticks.length - 1].width)
        verify(left >= 0 && right >= 0 && Math.abs(left - right) <= 1, left + " / " + right)
        verify(left + right < 8 + 1)
        // Every fifth tick is full height and stronger.
        verify(ticks[0].opacity > ticks[1].opacity)
        for (let i = 0; i < ticks.length; ++i) {
            if (i > 0)
                compare(ticks[i].x - ticks[i - 1].x, 8)
            const major = i % 5 === 0
            compare(ticks[i].height, major ? 14 : 7)
            compare(ticks[i].opacity, ticks[major ? 0 : 1].opacity)
        }
    }

    // --- V6Badge ---------------------------------------------------------

    function test_badge_shows_its_label_in_upper_case_data() {
        return [
            { tag: "latin", label: "pro", shown: "PRO" },
            { tag: "vietnamese", label: "mới", shown: "MỚI" },
        ]
    }

    function test_badge_shows_its_label_in_upper_case(data) {
        const badge = createTemporaryObject(badgeComponent, testCase, { label: data.label })
        compare(findChild(badge, "badgeText").text, data.shown)
        compare(badge.Accessible.name, data.label)
    }

    // --- PinnedLocationCard ----------------------------------------------

    function test_pinned_card_runs_its_action_only_from_the_button() {
        const pinned = createTemporaryObject(pinnedComponent, testCase, { action: () => calls.record("change") })
        click(findChild(pinned, "pinnedName"))
        compare(calls.values, [])
        click(findChild(pinned, "pinnedButton"))
        compare(calls.values, ["change"])
        const button = findChild(pinned, "pinnedButton")
        button.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(calls.values, ["change", "change"])
    }

    // --- TransferUtil ----------------------------------------------------

    function test_byte_counts_for_the_screens() {
        compare(TransferUtil.toHumanReadable(1536), "1.50 KB")
        compare(TransferUtil.toHumanReadable(1024), "1024.00 B")
    }

    // --- Theme -----------------------------------------------------------

    function test_theme_change_recolours_a_card() {
        const card = createTemporaryObject(cardComponent, testCase)
        compare(String(card.background), "#ffffff")
        AppModel.themeMode = AppModel.Dark
        tryVerify(() => String(card.background) === "#162137")
        tryVerify(() => String(card.borderColor) === "#232e45")
        AppModel.themeMode = AppModel.Light
        tryVerify(() => String(card.background) === "#ffffff")
    }
}
