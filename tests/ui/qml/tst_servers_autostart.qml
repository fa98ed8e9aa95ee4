import QtQuick
import QtTest
import Tovana

// "Khởi động cùng hệ thống" and "Khởi động ẩn trong khay" on the settings
// screen, driven through their switches, with the autostart entry written
// under a temporary XDG_CONFIG_HOME.
UiTestCase {
    id: testCase
    name: "Autostart"
    when: windowShown
    visible: true
    width: 420
    height: 780

    Component { id: settingsScreen; SettingExPage { width: 420; height: 780 } }

    property string entryPath: ""

    function init() {
        SettingsFixture.install()
        entryPath = ServersFixture.useTemporaryConfigHome()
    }

    function cleanup() {
        ServersFixture.restore()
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

    // The value of `key` in the entry.
    function entryValue(key) {
        const lines = ServersFixture.read(entryPath).split("\n")
        for (let i = 0; i < lines.length; ++i) {
            if (lines[i].startsWith(key + "="))
                return lines[i].substring(key.length + 1)
        }
        return undefined
    }

    // Scrolls the row into view and clicks its switch.
    function clickSwitch(page, row, name) {
        page.reveal(item(page, row))
        const toggle = item(page, name)
        waitForRendering(page)
        click(toggle)
        return toggle
    }

    function test_the_switch_writes_and_removes_the_entry() {
        const page = open()
        const row = item(page, "autostartRow")
        verify(row.visible)
        const toggle = item(page, "autostartSwitch")
        verify(!toggle.checked, "off by default")
        verify(!ServersFixture.exists(entryPath))

        clickSwitch(page, "autostartRow", "autostartSwitch")

        verify(toggle.checked)
        verify(ServersFixture.exists(entryPath))
        compare(entryValue("Type"), "Application")
        compare(entryValue("Name"), "Tovana")
        compare(entryValue("X-GNOME-Autostart-enabled"), "true")
        compare(entryValue("Exec"), "\"" + ServersFixture.programPath() + "\"")

        clickSwitch(page, "autostartRow", "autostartSwitch")

        verify(!toggle.checked)
        verify(!ServersFixture.exists(entryPath))
    }

    function test_the_switch_shows_whether_the_entry_exists() {
        let page = open()
        clickSwitch(page, "autostartRow", "autostartSwitch")
        destroyNow(page)
        page = open()
        verify(item(page, "autostartSwitch").checked)
    }

    function test_starting_hidden_is_offered_with_a_tray_and_carried_by_the_entry() {
        let page = open()
        clickSwitch(page, "autostartRow", "autostartSwitch")
        verify(!item(page, "startHiddenRow").visible, "no tray: no start-hidden option")
        destroyNow(page)

        ServersFixture.setTrayShown(true)
        page = open()
        const row = item(page, "startHiddenRow")
        verify(row.visible)
        verify(!item(page, "startHiddenSwitch").checked)

        const toggle = clickSwitch(page, "startHiddenRow", "startHiddenSwitch")

        verify(toggle.checked)
        compare(entryValue("Exec"), "\"" + ServersFixture.programPath() + "\" \"--hidden\"")
        tryVerify(() => TestStore.getBool("START_HIDDEN"), 2000)

        // Without autostart the option is not shown.
        clickSwitch(page, "autostartRow", "autostartSwitch")
        verify(!row.visible)
    }

    function test_the_switches_work_from_the_keyboard() {
        const page = open()
        const toggle = item(page, "autostartSwitch")
        page.reveal(item(page, "autostartRow"))
        toggle.forceActiveFocus(Qt.TabFocusReason)
        keyClick(Qt.Key_Space)
        verify(toggle.checked)
        verify(ServersFixture.exists(entryPath))
        keyClick(Qt.Key_Space)
        verify(!ServersFixture.exists(entryPath))
    }
}
