import QtQuick
import QtTest
import Tovana

// The sign-in screen and its registration and reset forms, driven through
// mouse and keyboard events, with the real form objects talking to the panel
// simulator.
UiTestCase {
    id: testCase
    name: "Auth"
    when: windowShown
    visible: true
    width: 420
    height: 780

    readonly property string loginPath: "api/v3/passport/auth/login"
    readonly property string registerPath: "api/v3/passport/auth/register"
    readonly property string sendCodePath: "api/v3/passport/comm/sendEmailVerify"
    readonly property string resetPath: "api/v3/passport/auth/forget"

    Component {
        id: signInScreen
        AuthLoginExactV2Page { width: testCase.width; height: testCase.height }
    }

    SignalSpy { id: toasts; target: Toaster; signalName: "showRequested" }
    SignalSpy { id: replaced; target: Navigator; signalName: "replaceRequested" }

    function initTestCase() {
        verify(PanelSim.start(Qt.resolvedUrl("../../data/accountapi/panel.json")), PanelSim.error)
    }

    function init() {
        AppModel.setLocate("vi")
        TestStore.reset()
        verify(PanelSim.reset(), PanelSim.error)
        toasts.clear()
        replaced.clear()
    }

    // --- helpers -----------------------------------------------------------

    function openSignIn() {
        const page = createTemporaryObject(signInScreen, testCase)
        verify(page)
        waitForRendering(page)
        return page
    }

    function child(parent, name) {
        const found = findChild(parent, name)
        verify(found, "no item " + name)
        return found
    }

    // Clicks into the field's input, then types `text` key by key.
    function typeInto(parent, field, text) {
        const input = child(parent, field + "Input")
        click(input)
        verify(input.activeFocus, field + " takes the keyboard")
        for (const ch of text)
            keyClick(ch)
        return input
    }

    function errorOf(parent, field) {
        const line = child(parent, field + "Error")
        return line.visible ? line.text : ""
    }

    function toastTexts() {
        const texts = []
        for (let i = 0; i < toasts.count; ++i)
            texts.push(toasts.signalArguments[i][0])
        return texts
    }

    // Opens the registration ("registerLink") or reset ("forgotPasswordLink")
    // form and waits for it to take the keyboard.
    function openModal(page, link, firstField) {
        click(child(page, link))
        tryVerify(() => page.modalForm !== null)
        const form = page.modalForm
        tryVerify(() => child(form, firstField + "Input").activeFocus, 2000, "the first field takes the keyboard")
        return form
    }

    function waitClosed(page) {
        tryVerify(() => page.modalForm === null, 3000, "the modal form closes")
    }

    // --- sign-in -----------------------------------------------------------

    function test_sign_in_starts_with_the_stored_credentials_hidden() {
        TestStore.setString("email", "lan@example.vn")
        TestStore.setString("password", "matkhau123")
        const page = openSignIn()
        const email = child(page, "signInEmailInput")
        const password = child(page, "signInPasswordInput")
        compare(email.text, "lan@example.vn")
        compare(password.text, "matkhau123")
        compare(password.echoMode, TextInput.Password)
        compare(password.passwordCharacter, "•")

        click(child(page, "signInPasswordEye"))
        compare(password.echoMode, TextInput.Normal)
        click(child(page, "signInPasswordEye"))
        compare(password.echoMode, TextInput.Password)
    }

    function test_sign_in_validation_stops_at_the_first_problem_data() {
        return [
            { tag: "empty e-mail", email: "", password: "", field: "signInEmail", other: "signInPassword",
              message: "inputMail" },
            { tag: "empty password", email: "lan@example.vn", password: "", field: "signInPassword",
              other: "signInEmail", message: "inputPass" },
            { tag: "seven characters", email: "lan@example.vn", password: "1234567", field: "signInPassword",
              other: "signInEmail", message: "requiredPass" },
        ]
    }

    function test_sign_in_validation_stops_at_the_first_problem(data) {
        const page = openSignIn()
        if (data.email.length > 0)
            typeInto(page, "signInEmail", data.email)
        if (data.password.length > 0)
            typeInto(page, "signInPassword", data.password)
        click(child(page, "signInButton"))

        compare(errorOf(page, data.field), S[data.message])
        compare(child(page, data.field + "Error").color, Theme.error)
        compare(errorOf(page, data.other), "")
        compare(PanelSim.requestsTo(loginPath).length, 0, "nothing is sent")

        // Typing in the field clears its error.
        typeInto(page, data.field, "x")
        compare(errorOf(page, data.field), "")
    }

    function test_eight_characters_are_sent() {
        const page = openSignIn()
        typeInto(page, "signInEmail", "lan@example.vn")
        typeInto(page, "signInPassword", "12345678")
        click(child(page, "signInButton"))
        tryVerify(() => !page.form.busy, 5000)
        compare(errorOf(page, "signInPassword"), "")
        compare(PanelSim.requestsTo(loginPath).length, 1)
    }

    function test_enter_in_email_moves_to_password_and_enter_in_password_submits() {
        const page = openSignIn()
        typeInto(page, "signInEmail", "lan@example.vn")
        keyClick(Qt.Key_Return)
        const password = child(page, "signInPassword" + "Input")
        verify(password.activeFocus, "Enter in the e-mail moves to the password")
        compare(PanelSim.requestsTo(loginPath).length, 0)
        compare(errorOf(page, "signInEmail"), "", "Enter in the e-mail does not submit")

        for (const ch of "sai-mat-khau")
            keyClick(ch)
        keyClick(Qt.Key_Enter)
        tryCompare(child(page, "signInResult"), "text", S.loginFailed + " - Incorrect email or password", 5000)
        compare(PanelSim.requestsTo(loginPath).length, 1)
    }

    function test_a_failed_sign_in_shows_the_red_result_line_until_typing() {
        const page = openSignIn()
        typeInto(page, "signInEmail", "lan@example.vn")
        typeInto(page, "signInPassword", "sai-mat-khau")
        click(child(page, "signInButton"))
        const result = child(page, "signInResult")
        tryCompare(result, "text", S.loginFailed + " - Incorrect email or password", 5000)
        compare(result.color, Theme.error)
        compare(result.font.bold, true)
        compare(result.textFormat, Text.PlainText)
        // The typed credentials are kept.
        compare(TestStore.getString("email"), "lan@example.vn")
        compare(TestStore.getString("password"), "sai-mat-khau")

        typeInto(page, "signInEmail", "x")
        compare(result.text, "", "typing clears the result line")
    }

    function test_a_long_panel_message_takes_two_lines_at_most() {
        const message = "<b>Tài khoản</b> của bạn tạm thời bị khoá vì đăng nhập sai quá nhiều lần. "
                      + "Vui lòng thử lại sau 30 phút hoặc liên hệ bộ phận hỗ trợ để được giúp đỡ ngay."
        verify(PanelSim.addFault({ path: loginPath, mode: "body", status: 400, contentType: "application/json",
                                   body: JSON.stringify({ message: message }) }), PanelSim.error)
        const page = openSignIn()
        typeInto(page, "signInEmail", "lan@example.vn")
        typeInto(page, "signInPassword", "matkhau123")
        click(child(page, "signInButton"))
        const result = child(page, "signInResult")
        tryCompare(result, "text", S.loginFailed + " - " + message, 5000)
        compare(result.lineCount, 2)
        verify(result.truncated, "cut with an ellipsis")
        compare(result.textFormat, Text.PlainText, "the panel's markup is shown as text")
    }

    function test_the_busy_button_is_dimmed_and_ignores_presses() {
        verify(PanelSim.addFault({ path: loginPath, mode: "timeout", times: 1 }), PanelSim.error)
        const page = openSignIn()
        typeInto(page, "signInEmail", "lan@example.vn")
        typeInto(page, "signInPassword", "matkhau123")
        const button = child(page, "signInButton")
        click(button)
        verify(page.form.busy)
        verify(button.busy)
        compare(button.opacity, 0.7)
        verify(child(button, "buttonBusy").visible, "the loading dots replace the label")
        verify(!child(button, "buttonLabel").visible)

        clickAnyway(button)
        child(page, "signInPasswordInput").forceActiveFocus()
        keyClick(Qt.Key_Return)
        // The silent panel gives up; only the first press was sent.
        tryVerify(() => !page.form.busy, PanelSim.silenceMs + 3000)
        compare(PanelSim.requestsTo(loginPath).length, 1)
        compare(child(page, "signInResult").text, S.loginFailed)
        compare(button.opacity, 1)
    }

    function test_a_successful_sign_in_goes_home() {
        const page = openSignIn()
        typeInto(page, "signInEmail", "lan@example.vn")
        typeInto(page, "signInPassword", "matkhau123")
        click(child(page, "signInButton"))
        const result = child(page, "signInResult")
        tryCompare(result, "text", S.loginSuccess, 5000)
        compare(result.color, Theme.successText)
        tryVerify(() => replaced.count === 1, 10000, "the home screen opens")
        verify(String(replaced.signalArguments[0][0]).endsWith("/home/HomeExPage.qml"))
        verify(TestStore.getBool("isLoginWeb"))
    }

    function test_a_sign_in_screen_taken_away_ignores_the_late_answer() {
        verify(PanelSim.addFault({ path: loginPath, mode: "timeout", times: 2 }), PanelSim.error)
        const gone = openSignIn()
        typeInto(gone, "signInEmail", "lan@example.vn")
        typeInto(gone, "signInPassword", "matkhau123")
        click(child(gone, "signInButton"))
        verify(gone.form.busy)
        tryVerify(() => PanelSim.requestsTo(loginPath).length === 1, 3000, "the request is on its way")
        Navigator.leave(gone)

        // A second screen asks the same silent panel: once its answer came,
        // so had the first one's.
        const shown = openSignIn()
        compare(child(shown, "signInEmailInput").text, "lan@example.vn", "the attempt stored the e-mail")
        click(child(shown, "signInButton"))
        tryCompare(child(shown, "signInResult"), "text", S.loginFailed, PanelSim.silenceMs + 5000)
        compare(child(gone, "signInResult").text, "", "no result line on the screen taken away")
        verify(gone.form.busy, "no state change")
        compare(toasts.count, 0)
        compare(replaced.count, 0)
    }

    function test_tab_follows_the_layout() {
        const page = openSignIn()
        click(child(page, "signInEmailInput"))
        const order = ["signInPasswordInput", "signInPasswordEye", "forgotPasswordLink", "signInButton",
                       "registerLink"]
        for (const name of order) {
            keyClick(Qt.Key_Tab)
            verify(child(page, name).activeFocus, name + " has the keyboard")
        }
        keyClick(Qt.Key_Backtab)
        verify(child(page, "signInButton").activeFocus)
    }

    // --- the modal forms ----------------------------------------------------

    function test_a_modal_form_closes_and_gives_the_keyboard_back_data() {
        return [
            { tag: "registration, Escape", link: "registerLink", first: "registerEmail", close: "escape" },
            { tag: "registration, its link", link: "registerLink", first: "registerEmail",
              close: "registerSignInLink" },
            { tag: "reset, Escape", link: "forgotPasswordLink", first: "resetEmail", close: "escape" },
            { tag: "reset, its link", link: "forgotPasswordLink", first: "resetEmail", close: "resetSignInLink" },
        ]
    }

    function test_a_modal_form_closes_and_gives_the_keyboard_back(data) {
        const page = openSignIn()
        const form = openModal(page, data.link, data.first)
        typeInto(form, data.first, "moi@example.vn")
        if (data.close === "escape")
            keyClick(Qt.Key_Escape)
        else
            click(child(form, data.close))
        waitClosed(page)
        tryVerify(() => child(page, data.link).activeFocus, 1000, "the keyboard is back on the sign-in screen")
        compare(child(page, "signInEmailInput").text, "", "the sign-in fields are not filled")

        // Each opening starts with a fresh form.
        const again = openModal(page, data.link, data.first)
        compare(child(again, data.first + "Input").text, "")
        keyClick(Qt.Key_Escape)
        waitClosed(page)
    }

    function test_the_keyboard_stays_inside_an_open_form() {
        const page = openSignIn()
        const form = openModal(page, "registerLink", "registerEmail")
        child(form, "registerButton").forceActiveFocus()
        for (let i = 0; i < 12; ++i) {
            keyClick(Qt.Key_Tab)
            const focused = testCase.Window.window.activeFocusItem
            let inside = false
            for (let p = focused; p; p = p.parent)
                inside = inside || p === form
            verify(inside, "Tab " + (i + 1) + " stays in the form")
        }
        keyClick(Qt.Key_Escape)
        waitClosed(page)
    }

    function fillRegistration(form, email, password, confirm, terms) {
        if (email.length > 0)
            typeInto(form, "registerEmail", email)
        if (password.length > 0)
            typeInto(form, "registerPassword", password)
        if (confirm.length > 0)
            typeInto(form, "registerConfirm", confirm)
        if (terms)
            click(child(form, "termsCheck"))
        compare(child(form, "termsCheck").checked, terms)
    }

    function test_registration_validation_data() {
        return [
            { tag: "all empty", email: "", password: "", confirm: "",
              emailError: "Vui lòng nhập email", passwordError: "Vui lòng nhập mật khẩu",
              confirmError: "Vui lòng xác nhận mật khẩu" },
            { tag: "empty password, filled confirmation", email: "moi@example.vn", password: "", confirm: "abcdef",
              emailError: "", passwordError: "Vui lòng nhập mật khẩu", confirmError: "Mật khẩu xác nhận không khớp" },
            { tag: "short password", email: "moi@example.vn", password: "abc", confirm: "abc",
              emailError: "", passwordError: "Mật khẩu tối thiểu 6 ký tự", confirmError: "" },
            { tag: "empty confirmation", email: "moi@example.vn", password: "matkhau99", confirm: "",
              emailError: "", passwordError: "", confirmError: "Vui lòng xác nhận mật khẩu" },
            { tag: "mismatch", email: "moi@example.vn", password: "matkhau99", confirm: "matkhau98",
              emailError: "", passwordError: "", confirmError: "Mật khẩu xác nhận không khớp" },
        ]
    }

    function test_registration_validation(data) {
        const page = openSignIn()
        const form = openModal(page, "registerLink", "registerEmail")
        fillRegistration(form, data.email, data.password, data.confirm, true)
        click(child(form, "registerButton"))
        compare(errorOf(form, "registerEmail"), data.emailError)
        compare(errorOf(form, "registerPassword"), data.passwordError)
        compare(errorOf(form, "registerConfirm"), data.confirmError)
        compare(toasts.count, 0)
        compare(PanelSim.requestsTo(registerPath).length, 0, "nothing is sent")
        verify(page.modalForm === form, "the form stays open")
    }

    function test_registration_without_the_terms_shows_the_toast_and_sends_nothing() {
        const page = openSignIn()
        const form = openModal(page, "registerLink", "registerEmail")
        fillRegistration(form, "moi@example.vn", "matkhau99", "matkhau99", false)
        click(child(form, "registerButton"))
        compare(toastTexts(), ["Bạn cần đồng ý điều khoản dịch vụ"])
        compare(toasts.signalArguments[0][1], Toaster.Err)
        compare(PanelSim.requestsTo(registerPath).length, 0)
        verify(page.modalForm === form)

        // Space on the focused box ticks it.
        child(form, "termsCheck").forceActiveFocus()
        keyClick(Qt.Key_Space)
        verify(form.form.termsAccepted)
    }

    function test_a_registration_closes_the_form_with_a_toast() {
        const page = openSignIn()
        const form = openModal(page, "registerLink", "registerEmail")
        fillRegistration(form, "moi@example.vn", "matkhau99", "matkhau99", true)
        click(child(form, "registerButton"))
        tryCompare(toasts, "count", 1, 5000)
        compare(toastTexts(), ["Đăng ký thành công"])
        compare(toasts.signalArguments[0][1], Toaster.Success)
        waitClosed(page)
        compare(PanelSim.requestsTo(registerPath).length, 1)
        compare(child(page, "signInEmailInput").text, "", "registration does not fill the sign-in fields")
        compare(replaced.count, 0)
    }

    function test_a_form_closed_while_its_request_runs_shows_nothing_when_the_answer_arrives() {
        verify(PanelSim.addFault({ path: registerPath, mode: "timeout", times: 2 }), PanelSim.error)
        const page = openSignIn()
        const closed = openModal(page, "registerLink", "registerEmail")
        fillRegistration(closed, "moi@example.vn", "matkhau99", "matkhau99", true)
        click(child(closed, "registerButton"))
        verify(closed.form.busy)
        tryVerify(() => PanelSim.requestsTo(registerPath).length === 1, 3000, "the request is on its way")
        keyClick(Qt.Key_Escape)
        waitClosed(page)

        // A fresh form asks the same silent panel: once its answer came, so
        // had the first one's. Only the open form reports its failure.
        const open = openModal(page, "registerLink", "registerEmail")
        fillRegistration(open, "khac@example.vn", "matkhau99", "matkhau99", true)
        click(child(open, "registerButton"))
        tryVerify(() => toasts.count > 0, PanelSim.silenceMs + 5000, "the open form's answer arrives")
        compare(toastTexts(), ["Đăng ký thất bại"])
        verify(!open.form.busy)
        verify(page.modalForm === open, "a failure leaves the form open")
        compare(PanelSim.requestsTo(registerPath).length, 2)
        compare(child(page, "signInResult").text, "")
        compare(child(page, "signInEmailInput").text, "")
        compare(replaced.count, 0)
        keyClick(Qt.Key_Escape)
        waitClosed(page)
    }

    function test_reset_validation_data() {
        return [
            { tag: "all empty", email: "", code: "", password: "", confirm: "",
              errors: ["Vui lòng nhập email", "Vui lòng nhập mã xác minh", "Vui lòng nhập mật khẩu",
                       "Vui lòng xác nhận mật khẩu"] },
            { tag: "empty password", email: "lan@example.vn", code: "135790", password: "", confirm: "abcdef",
              errors: ["", "", "Vui lòng nhập mật khẩu", "Mật khẩu xác nhận không khớp"] },
            { tag: "short password", email: "lan@example.vn", code: "135790", password: "12345", confirm: "12345",
              errors: ["", "", "Mật khẩu tối thiểu 6 ký tự", ""] },
            { tag: "mismatch", email: "lan@example.vn", code: "135790", password: "abcdef", confirm: "abcdeX",
              errors: ["", "", "", "Mật khẩu xác nhận không khớp"] },
        ]
    }

    function test_reset_validation(data) {
        const page = openSignIn()
        const form = openModal(page, "forgotPasswordLink", "resetEmail")
        const fields = ["resetEmail", "resetCode", "resetPassword", "resetConfirm"]
        const texts = [data.email, data.code, data.password, data.confirm]
        for (let i = 0; i < fields.length; ++i) {
            if (texts[i].length > 0)
                typeInto(form, fields[i], texts[i])
        }
        click(child(form, "resetButton"))
        for (let i = 0; i < fields.length; ++i)
            compare(errorOf(form, fields[i]), data.errors[i], fields[i])
        compare(PanelSim.requestsTo(resetPath).length, 0, "nothing is sent")
    }

    function test_the_code_field_takes_digits_only() {
        const page = openSignIn()
        const form = openModal(page, "forgotPasswordLink", "resetEmail")
        const code = typeInto(form, "resetCode", "13a5 7x9")
        compare(code.text, "13579")
        compare(code.inputMethodHints & Qt.ImhDigitsOnly, Qt.ImhDigitsOnly)
        compare(child(form, "resetEmailInput").inputMethodHints,
                Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase)
    }

    function test_the_send_code_button_needs_an_email() {
        const page = openSignIn()
        const form = openModal(page, "forgotPasswordLink", "resetEmail")
        click(child(form, "sendCodeButton"))
        compare(errorOf(form, "resetEmail"), "Vui lòng nhập email")
        compare(PanelSim.requestsTo(sendCodePath).length, 0)
    }

    function test_a_sent_code_starts_the_cooldown_during_which_the_button_is_inert() {
        const page = openSignIn()
        const form = openModal(page, "forgotPasswordLink", "resetEmail")
        const button = child(form, "sendCodeButton")
        compare(button.text, "Gửi")
        typeInto(form, "resetEmail", "lan@example.vn")
        click(button)
        tryCompare(button, "text", "Gửi (60s)", 5000)
        compare(toastTexts(), ["Đã gửi mã xác minh"])
        compare(toasts.signalArguments[0][1], Toaster.Success)
        verify(!button.enabled)

        // Neither a click nor a changed e-mail sends another one.
        clickAnyway(button)
        typeInto(form, "resetEmail", "x")
        clickAnyway(button)
        compare(PanelSim.requestsTo(sendCodePath).length, 1)
        tryCompare(button, "text", "Gửi (59s)", 2500)
        verify(!button.enabled)
        keyClick(Qt.Key_Escape)
        waitClosed(page)
    }

    function test_a_failed_code_request_leaves_the_button_usable() {
        verify(PanelSim.addFault({ path: sendCodePath, mode: "500", times: 1 }), PanelSim.error)
        const page = openSignIn()
        const form = openModal(page, "forgotPasswordLink", "resetEmail")
        typeInto(form, "resetEmail", "lan@example.vn")
        const button = child(form, "sendCodeButton")
        click(button)
        tryCompare(toasts, "count", 1, 5000)
        compare(toastTexts(), ["Gửi mã thất bại"])
        compare(errorOf(form, "resetEmail"), "Gửi mã thất bại")
        compare(button.text, "Gửi")
        verify(button.enabled)
    }
}
