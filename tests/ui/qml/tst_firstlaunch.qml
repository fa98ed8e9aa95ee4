import QtQuick
import QtTest
import Tovana

// The way from launch to sign-in or home, through the real screens.
UiTestCase {
    id: testCase
    name: "FirstLaunch"
    when: windowShown
    visible: true
    width: 420
    height: 780

    Component { id: startScreen; DefaultAuthPage { width: 420; height: 780 } }
    Component { id: languageScreen; LanguageSelectPage { width: 420; height: 780 } }
    Component { id: onboardingScreen; WelcomeOnboardPage { width: 420; height: 780 } }

    SignalSpy { id: replaced; target: Navigator; signalName: "replaceRequested" }
    // The sign-in screen comes as the only screen.
    SignalSpy { id: replacedAll; target: Navigator; signalName: "replaceAllRequested" }

    function init() {
        AppModel.setLocate("vi")
        TestStore.reset()
        replaced.clear()
        replacedAll.clear()
    }

    // The screens shown in place of the current one or of all of them.
    function shownScreens() {
        return replaced.signalArguments.concat(replacedAll.signalArguments).map(a => String(a[0]))
    }

    function replacedWith(screen) {
        const shown = shownScreens()
        return shown.length === 1 && shown[0].endsWith("/" + screen + ".qml")
    }

    function test_fresh_install_goes_to_the_language_choice() {
        const page = createTemporaryObject(startScreen, testCase)
        verify(findChild(page, "loadingIndicator").running)
        compare(findChild(page, "loadingText").text, "Đang Tải")
        tryVerify(() => shownScreens().length === 1, 3000)
        verify(replacedWith("start/LanguageSelectPage"))
    }

    function test_stored_state_decides_the_next_screen_data() {
        return [
            { tag: "signed in, not onboarded", signedIn: true, onboarded: false, screen: "home/HomeExPage" },
            { tag: "onboarded", signedIn: false, onboarded: true, screen: "auth/AuthLoginExactV2Page" },
        ]
    }

    function test_stored_state_decides_the_next_screen(data) {
        TestStore.setBool("isLoginWeb", data.signedIn)
        TestStore.setBool("ONBOARDED", data.onboarded)
        createTemporaryObject(startScreen, testCase)
        tryVerify(() => shownScreens().length === 1, 3000)
        verify(replacedWith(data.screen), shownScreens().join())
    }

    function test_a_start_screen_closed_early_navigates_nowhere() {
        const early = startScreen.createObject(testCase)
        destroyNow(early)
        // A second start screen, opened later with the same wait, moves on:
        // by then the first one's wait is over too.
        createTemporaryObject(startScreen, testCase)
        tryVerify(() => shownScreens().length > 0, 3000)
        handled()
        compare(shownScreens().length, 1, "only the screen that stayed moved on")
    }

    function test_language_choice_starts_on_vietnamese_and_stores_on_continue() {
        const page = createTemporaryObject(languageScreen, testCase)
        const vi = findChild(page, "languageOption_vi")
        const en = findChild(page, "languageOption_en")
        verify(vi.selected)
        verify(!en.selected)

        click(en)
        verify(en.selected)
        verify(!vi.selected)
        compare(TestStore.getString("KEY_LOCALE"), "", "nothing is stored before continuing")

        click(vi)
        click(findChild(page, "continueButton"))
        compare(TestStore.getString("KEY_LOCALE"), "vi")
        compare(AppModel.locale, "vi_VN")
        verify(replacedWith("start/WelcomeOnboardPage"))
    }

    function test_choosing_english_switches_the_catalogue_at_once() {
        const page = createTemporaryObject(languageScreen, testCase)
        click(findChild(page, "languageOption_en"))
        click(findChild(page, "continueButton"))
        compare(AppModel.locale, "en_US")
        tryCompare(S, "loading", "Loading")
        compare(TestStore.getString("KEY_LOCALE"), "en")
    }

    function test_the_language_screen_works_from_the_keyboard() {
        const page = createTemporaryObject(languageScreen, testCase)
        const zh = findChild(page, "languageOption_zh")
        zh.forceActiveFocus()
        keyClick(Qt.Key_Space)
        verify(zh.selected)
        const next = findChild(page, "continueButton")
        next.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(AppModel.locale, "zh_CN")
    }

    function test_a_chosen_language_is_the_initial_selection() {
        AppModel.setLocate("en")
        const page = createTemporaryObject(languageScreen, testCase)
        verify(findChild(page, "languageOption_en").selected)
    }

    function test_either_onboarding_button_stores_onboarded_and_opens_sign_in_data() {
        return [ { tag: "sign in", button: "signInButton" }, { tag: "create account", button: "createAccountButton" } ]
    }

    function test_either_onboarding_button_stores_onboarded_and_opens_sign_in(data) {
        const page = createTemporaryObject(onboardingScreen, testCase)
        verify(!TestStore.getBool("ONBOARDED"))
        click(findChild(page, data.button))
        tryVerify(() => shownScreens().length === 1)
        verify(TestStore.getBool("ONBOARDED"))
        verify(replacedWith("auth/AuthLoginExactV2Page"))
    }
}
