import QtQuick
import QtQuick.Controls
import QtTest
import Tovana

// The subscription switch sheet (against the panel simulator), the update
// dialog and the administrator password dialog (over a TUN helper whose
// `sudo` is a recording stand-in), driven through mouse and keyboard events.
UiTestCase {
    id: testCase
    name: "Account"
    when: windowShown
    visible: true
    width: 420
    height: 780

    readonly property string fetchPath: "api/v3/user/subscription/fetch"
    readonly property string switchPath: "api/v3/user/getSubscribe"

    Component {
        id: sheetComponent
        DialogSwitchPackage {}
    }
    Component {
        id: updateComponent
        UpdateDialog {}
    }
    Component {
        id: passwordComponent
        AdminPasswordDialog {}
    }
    Component {
        id: homeScreen
        HomeExPage { width: 420; height: 780 }
    }

    SignalSpy { id: toasts; target: Toaster; signalName: "showRequested" }

    function initTestCase() {
        verify(PanelSim.start(Qt.resolvedUrl("../../data/accountapi/panel.json")), PanelSim.error)
    }

    function init() {
        AppModel.setLocate("vi")
        TestStore.reset()
        verify(PanelSim.reset(), PanelSim.error)
        TestStore.setString("AUTH_DATA", "tok-lan-5e1")
        toasts.clear()
    }

    function cleanup() {
        AccountFixture.uninstallTunHelper()
    }

    // --- helpers -------------------------------------------------------------

    function child(parent, name) {
        const found = findChild(parent, name)
        verify(found, "no item " + name)
        return found
    }

    function toastTexts() {
        const texts = []
        for (let i = 0; i < toasts.count; ++i)
            texts.push(toasts.signalArguments[i][0])
        return texts
    }

    // The sheet, opened, with its spy on finished().
    function openSheet() {
        const sheet = createTemporaryObject(sheetComponent, testCase)
        verify(sheet)
        const finished = createTemporaryObject(spyComponent, testCase, { target: sheet, signalName: "finished" })
        sheet.open()
        tryCompare(sheet, "opened", true)
        return { sheet: sheet, finished: finished }
    }

    function waitCards(sheet) {
        tryVerify(() => sheet.switcher && !sheet.switcher.loading, 3000, "the list loads")
        return child(sheet.contentItem, "switchPackageList")
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    // --- subscription sheet --------------------------------------------------

    function test_sheet_shows_its_texts_and_the_cards_data() {
        return [
            { tag: "stored subscription id", stored: '{"subscription_id":7,"plan_id":3}',
              current: [7], switchable: [8, 9] },
            { tag: "stored plan id only", stored: '{"plan_id":3}', current: [7, 8], switchable: [9] },
            { tag: "nothing stored", stored: "", current: [], switchable: [7, 8, 9] },
        ]
    }

    function test_sheet_shows_its_texts_and_the_cards(data) {
        if (data.stored.length > 0)
            TestStore.setString("SUBSCRIBE_INFO", data.stored)
        const s = openSheet()
        const content = s.sheet.contentItem
        compare(child(content, "sheetTitle").text, "Đổi gói dịch vụ")
        compare(child(content, "switchPackageNote").text, "Gói đang dùng quyết định danh sách máy chủ khả dụng.")
        const list = waitCards(s.sheet)
        verify(list.visible)
        verify(!child(content, "switchPackageEmpty").visible)
        verify(!child(content, "switchPackageLoading").visible)

        for (const id of [7, 8, 9]) {
            const isCurrent = data.current.indexOf(id) >= 0
            compare(child(content, "currentBadge_" + id).visible, isCurrent, "badge of " + id)
            compare(child(content, "switchButton_" + id).visible, data.switchable.indexOf(id) >= 0,
                    "switch button of " + id)
            compare(child(content, "planName_" + id).color,
                    isCurrent ? Theme.accent : V6Type.cardTitle.color, "name colour of " + id)
        }
        compare(child(content, "currentBadge_7").label, "Đang dùng")
        compare(child(content, "planName_7").text, "Gói Vàng")
        compare(child(content, "trafficLine_7").text, "Lưu lượng 100 GB · Thiết bị 5")
        compare(child(content, "trafficLine_8").text, "Lưu lượng 2 GB · Thiết bị 3")
        compare(child(content, "trafficLine_9").text, "Lưu lượng 0 GB · Thiết bị Unlimited")
        compare(child(content, "expiryLine_9").text, "HSD Trọn đời")
        verify(/^HSD \d\d\/\d\d\/\d{4}$/.test(child(content, "expiryLine_8").text))

        // Cards 12 apart, the list within 60 % of the window.
        const first = child(content, "switchPackageCard_7")
        const second = child(content, "switchPackageCard_8")
        compare(second.mapToItem(list, 0, 0).y - (first.mapToItem(list, 0, 0).y + first.height), 12)
        verify(list.height <= testCase.height * 0.6 + 1)
    }

    function test_sheet_loading_then_failure_shows_no_subscription() {
        verify(PanelSim.addFault({ path: fetchPath, mode: "timeout", times: 1 }), PanelSim.error)
        const s = openSheet()
        const content = s.sheet.contentItem
        verify(child(content, "switchPackageLoading").visible)
        verify(!child(content, "switchPackageList").visible)
        verify(!child(content, "switchPackageEmpty").visible)

        tryVerify(() => !s.sheet.switcher.loading, PanelSim.silenceMs + 3000)
        verify(child(content, "switchPackageEmpty").visible)
        compare(child(content, "switchPackageEmpty").text, "Không có gói nào")
        verify(!child(content, "switchPackageLoading").visible)
    }

    function test_sheet_with_an_empty_list() {
        verify(PanelSim.addFault({ path: fetchPath, mode: "body", contentType: "application/json",
                                   body: '{"data":[]}' }), PanelSim.error)
        const s = openSheet()
        waitCards(s.sheet)
        verify(child(s.sheet.contentItem, "switchPackageEmpty").visible)
        verify(!child(s.sheet.contentItem, "switchPackageList").visible)
    }

    function test_switch_stores_the_choice_and_closes_data() {
        return [ { tag: "mouse", keyboard: false }, { tag: "keyboard", keyboard: true } ]
    }

    function test_switch_stores_the_choice_and_closes(data) {
        TestStore.setString("SUBSCRIBE_INFO", '{"subscription_id":7}')
        const s = openSheet()
        waitCards(s.sheet)
        const button = child(s.sheet.contentItem, "switchButton_9")
        if (data.keyboard) {
            button.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
        } else {
            click(button)
        }

        tryCompare(s.finished, "count", 1, 3000)
        compare(s.finished.signalArguments[0][0], true)
        tryCompare(s.sheet, "visible", false)
        compare(TestStore.getString("ACTIVE_SUB_ID"), "9")
        const info = JSON.parse(TestStore.getString("SUBSCRIBE_INFO"))
        compare(info.subscription_id, 9)
        verify(info.time > 0)
        compare(toastTexts(), ["Đổi gói thành công!"])
        const asked = PanelSim.requestsTo(switchPath)
        compare(asked.length, 1)
        compare(asked[0].query.subscription_id, "9")
        // The sheet's switcher went with it.
        compare(s.sheet.switcher, null)
    }

    function test_while_switching_every_button_spins_and_ignores_taps() {
        TestStore.setString("SUBSCRIBE_INFO", '{"subscription_id":7}')
        verify(PanelSim.addFault({ path: switchPath, mode: "timeout", times: 1 }), PanelSim.error)
        const s = openSheet()
        waitCards(s.sheet)
        const content = s.sheet.contentItem
        click(child(content, "switchButton_8"))
        tryCompare(s.sheet.switcher, "switching", true)
        for (const id of [8, 9]) {
            verify(child(content, "switchSpinner_" + id).visible, "spinner on " + id)
            verify(child(content, "switchButton_" + id).busy)
        }
        clickAnyway(child(content, "switchButton_9"))
        tryCompare(s.sheet.switcher, "switching", false, PanelSim.silenceMs + 3000)

        const asked = PanelSim.requestsTo(switchPath)
        compare(asked.length, 1, "the second tap sent nothing")
        compare(asked[0].query.subscription_id, "8")
        verify(toastTexts().indexOf("Đổi gói thất bại") >= 0, toastTexts().join(" | "))
        compare(TestStore.getString("ACTIVE_SUB_ID"), "")
        verify(s.sheet.opened, "a failed switch keeps the sheet open")
        compare(s.finished.count, 0)
        verify(!child(content, "switchSpinner_8").visible)
    }

    function test_closing_without_a_switch_reports_false_data() {
        return [ { tag: "close button", escape: false }, { tag: "Escape", escape: true } ]
    }

    function test_closing_without_a_switch_reports_false(data) {
        const s = openSheet()
        waitCards(s.sheet)
        const switcher = s.sheet.switcher
        if (data.escape)
            keyClick(Qt.Key_Escape)
        else
            click(child(s.sheet.contentItem, "sheetCloseButton"))
        tryCompare(s.sheet, "visible", false)
        compare(s.finished.count, 1)
        compare(s.finished.signalArguments[0][0], false)
        compare(s.sheet.switcher, null)

        // A second opening loads afresh.
        s.sheet.open()
        tryCompare(s.sheet, "opened", true)
        waitCards(s.sheet)
        verify(s.sheet.switcher !== switcher)
        compare(PanelSim.requestsTo(fetchPath).length, 2)
    }

    // --- update dialog -------------------------------------------------------

    function openUpdate() {
        const model = AccountFixture.requestUpdate("https://example.invalid/Tovana.dmg", 11, "1.1.0")
        verify(model)
        return model
    }

    function test_update_dialog_shows_the_release_and_an_empty_status() {
        const dialog = createTemporaryObject(updateComponent, testCase)
        const model = openUpdate()
        tryCompare(dialog, "opened", true)
        const content = dialog.contentItem
        compare(dialog.dialogModel, model)
        compare(child(content, "updateTitle").text, "Cập nhật ứng dụng")
        compare(child(content, "updateVersionLine").text, "Phiên bản mới: 1.1.0 (11)")
        compare(child(content, "updateHint").text, "Tải file APK và cài đặt trực tiếp.")
        compare(child(content, "updateState").text, "Chưa tải")
        compare(child(content, "updateProgressFill").width, 0)
        compare(child(content, "updateDownloaded").text, "Đã tải: 0 B")
        verify(!child(content, "updateNote").visible)
        verify(!child(content, "updateRetryButton").visible)
        compare(child(content, "updateDismissButton").text, "Đóng")
        compare(child(content, "updateDownloadButton").text, "Tải APK")
        verify(child(content, "updateCloseButton").visible)

        // A tap beside it changes nothing (a closing dialog stops being
        // `opened` the moment its exit starts).
        click(testCase, 8, 8)
        handled()
        verify(dialog.opened)
        verify(!model.closed)
    }

    function test_download_shows_the_android_note_and_retry() {
        const dialog = createTemporaryObject(updateComponent, testCase)
        const model = openUpdate()
        tryCompare(dialog, "opened", true)
        const content = dialog.contentItem
        click(child(content, "updateDownloadButton"))
        const note = child(content, "updateNote")
        verify(note.visible)
        compare(note.text, "Chỉ hỗ trợ tải & cài APK trên Android.")
        compare(note.color, Theme.error)
        const retry = child(content, "updateRetryButton")
        verify(retry.visible)
        compare(retry.text, "Thử lại")
        // Nothing is downloaded.
        compare(child(content, "updateState").text, "Chưa tải")
        compare(child(content, "updateDownloaded").text, "Đã tải: 0 B")

        const changes = createTemporaryObject(spyComponent, testCase, { target: model, signalName: "changed" })
        click(retry)
        verify(changes.count >= 2, "the note was cleared and set again")
        verify(note.visible)
        compare(note.text, "Chỉ hỗ trợ tải & cài APK trên Android.")
        verify(dialog.opened)
    }

    function test_update_dialog_closes_with_its_model_data() {
        return [
            { tag: "Đóng", button: "updateDismissButton" },
            { tag: "round close button", button: "updateCloseButton" },
            { tag: "Escape", button: "" },
        ]
    }

    function test_update_dialog_closes_with_its_model(data) {
        const dialog = createTemporaryObject(updateComponent, testCase)
        const model = openUpdate()
        tryCompare(dialog, "opened", true)
        const closed = createTemporaryObject(spyComponent, testCase, { target: model, signalName: "finished" })
        if (data.button.length > 0)
            click(child(dialog.contentItem, data.button))
        else
            keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        compare(closed.count, 1)
        tryCompare(AccountFixture, "updateDone", true)
        compare(dialog.dialogModel, null)
    }

    function test_the_home_screen_hosts_the_update_dialog() {
        HomeFixture.install()
        const page = createTemporaryObject(homeScreen, testCase)
        verify(page)
        const dialog = child(page, "updateDialog")
        verify(!dialog.visible)
        openUpdate()
        tryCompare(dialog, "opened", true)
        click(child(dialog.contentItem, "updateDismissButton"))
        tryCompare(AccountFixture, "updateDone", true)
        verify(!dialog.visible)
    }

    // --- administrator password dialog ---------------------------------------

    function openPassword() {
        const dialog = createTemporaryObject(passwordComponent, testCase)
        verify(dialog)
        verify(PasswordPrompt.hosted)
        AccountFixture.installTunHelper()
        AccountFixture.askPassword()
        tryCompare(dialog, "opened", true)
        const input = child(dialog.contentItem, "adminPasswordInput")
        tryVerify(() => input.activeFocus, 2000, "the field takes the keyboard")
        return dialog
    }

    function typeText(text) {
        for (const ch of text)
            keyClick(ch)
    }

    function test_password_dialog_shows_its_texts() {
        const dialog = openPassword()
        const content = dialog.contentItem
        compare(child(content, "adminPasswordTitle").text, "Yêu cầu quyền truy cập")
        compare(child(content, "adminPasswordMessage").text,
                "Tovana cần quyền quản trị máy Mac để thiết lập mạng riêng ảo (VPN). "
                + "Vui lòng nhập mật khẩu đăng nhập Mac của bạn để tiếp tục.")
        const input = child(content, "adminPasswordInput")
        compare(input.echoMode, TextInput.Password)
        compare(input.passwordCharacter, "•")
        compare(input.placeholderText, "Mật khẩu máy Mac")
        verify(child(content, "adminPasswordLock").visible)
        compare(child(content, "adminPasswordNote").text,
                "Mật khẩu chỉ được dùng một lần để cấp quyền và tự động xoá khi bạn đóng ứng dụng.")
        compare(child(content, "adminPasswordNote").color, Theme.textSecondary)
        verify(!child(content, "adminPasswordError").visible)
        compare(child(content, "adminPasswordCancel").text, "Huỷ")
        compare(child(content, "adminPasswordAccept").text, "Cho phép")

        // A tap beside it changes nothing (a closing dialog stops being
        // `opened` the moment its exit starts).
        click(testCase, 8, 8)
        handled()
        verify(dialog.opened)
        compare(AccountFixture.passwordAnswer, -1)
    }

    function test_an_empty_field_does_nothing_data() {
        return [ { tag: "Cho phép", enter: false }, { tag: "Enter", enter: true } ]
    }

    function test_an_empty_field_does_nothing(data) {
        const dialog = openPassword()
        if (data.enter)
            keyClick(Qt.Key_Return)
        else
            click(child(dialog.contentItem, "adminPasswordAccept"))
        handled()
        compare(AccountFixture.passwordChecks(), 0)
        verify(dialog.opened)
        verify(!child(dialog.contentItem, "adminPasswordError").visible)
        compare(AccountFixture.passwordAnswer, -1)
    }

    function test_a_wrong_password_shows_the_error_and_keeps_the_dialog() {
        const dialog = openPassword()
        const content = dialog.contentItem
        typeText("wrong pass")
        click(child(content, "adminPasswordAccept"))
        const error = child(content, "adminPasswordError")
        tryVerify(() => error.visible, 2000)
        compare(error.text, "Mật khẩu không chính xác")
        compare(error.color, Theme.error)
        verify(dialog.opened)
        compare(AccountFixture.passwordChecks(), 1)
        compare(AccountFixture.passwordAnswer, -1)
        compare(AccountFixture.storedPassword(), "")
        // The field is ready for another try; typing removes the error.
        const input = child(content, "adminPasswordInput")
        verify(input.activeFocus)
        keyClick("x")
        verify(!error.visible)
        compare(input.text, "x")
    }

    function test_the_right_password_closes_the_dialog_and_leaves_no_trace_data() {
        return [ { tag: "Cho phép", enter: false }, { tag: "Enter", enter: true } ]
    }

    function test_the_right_password_closes_the_dialog_and_leaves_no_trace(data) {
        const dialog = openPassword()
        const password = AccountFixture.rightPassword
        typeText(password)
        // While open, the field (and only what shows it) holds the text.
        const holding = AccountFixture.propertiesHolding(dialog, password)
        verify(holding.length > 0, "the scan finds the field")
        for (const where of holding)
            verify(where.indexOf("adminPasswordInput") >= 0 || where.indexOf("SudoPasswordDialog") === 0, where)
        if (data.enter)
            keyClick(Qt.Key_Return)
        else
            click(child(dialog.contentItem, "adminPasswordAccept"))

        tryCompare(AccountFixture, "passwordAnswer", 1, 3000)
        tryCompare(dialog, "visible", false)
        verify(AccountFixture.helperVerified())
        verify(AccountFixture.helperHasPassword())
        compare(AccountFixture.storedPassword(), password)
        compare(AccountFixture.passwordChecks(), 1)
        for (const word of AccountFixture.commandWords())
            verify(word.indexOf(password) < 0, "an argument holds the password: " + word)
        // Nothing readable from QML holds it any more.
        compare(PasswordPrompt.dialog, null)
        compare(AccountFixture.propertiesHolding(dialog, password), [])
        compare(AccountFixture.propertiesHolding(PasswordPrompt, password), [])
    }

    function test_cancel_answers_false_data() {
        return [ { tag: "Huỷ", escape: false }, { tag: "Escape", escape: true } ]
    }

    function test_cancel_answers_false(data) {
        const dialog = openPassword()
        typeText("half typed")
        if (data.escape)
            keyClick(Qt.Key_Escape)
        else
            click(child(dialog.contentItem, "adminPasswordCancel"))
        tryCompare(AccountFixture, "passwordAnswer", 0, 3000)
        tryCompare(dialog, "visible", false)
        compare(AccountFixture.passwordChecks(), 0)
        verify(!AccountFixture.helperHasPassword())
        compare(AccountFixture.propertiesHolding(dialog, "half typed"), [])
    }

    function test_while_checking_nothing_reacts() {
        const dialog = openPassword()
        const content = dialog.contentItem
        AccountFixture.holdChecks()
        typeText(AccountFixture.rightPassword)
        keyClick(Qt.Key_Return)
        const accept = child(content, "adminPasswordAccept")
        const cancel = child(content, "adminPasswordCancel")
        tryVerify(() => dialog.checking, 2000)
        verify(!accept.enabled)
        verify(!cancel.enabled)
        verify(child(content, "adminPasswordChecking").visible)
        verify(child(content, "adminPasswordInput").readOnly)

        // Escape and a second Enter are ignored while checking.
        keyClick(Qt.Key_Escape)
        keyClick(Qt.Key_Return)
        handled()
        verify(dialog.opened)
        compare(AccountFixture.passwordChecks(), 0, "the check is still held")

        AccountFixture.releaseChecks()
        tryCompare(AccountFixture, "passwordAnswer", 1, 3000)
        compare(AccountFixture.passwordChecks(), 1)
        tryCompare(dialog, "visible", false)
    }

    function test_without_a_host_nothing_is_asked() {
        AccountFixture.installTunHelper()
        verify(!PasswordPrompt.hosted)
        AccountFixture.askPassword()
        tryCompare(AccountFixture, "passwordAnswer", 0, 2000)
        compare(AccountFixture.passwordChecks(), 0)
    }
}
