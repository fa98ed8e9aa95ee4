import QtQuick
import QtTest
import Tovana

// A TestCase whose presses land only once their item can take them: shown,
// enabled, fully opaque, no screen transition around it, and at rest.
TestCase {
    // Fails the test when `item` cannot take a press within `timeout` ms.
    function waitReady(item, timeout) {
        verify(item, "no item to press")
        const why = InputReady.waitUntilReady(item, timeout === undefined ? 5000 : timeout)
        verify(why === "", (item.objectName.length > 0 ? item.objectName : String(item)) + " cannot take a press: " + why)
    }

    // What a press or key set off without a timer has happened once this
    // returns: every event already posted is handled.
    function handled() {
        InputReady.handlePostedEvents()
    }

    // Destroys `object` and waits until it is gone.
    function destroyNow(object) {
        verify(InputReady.destroyAndWait(object, 5000), "the object was not destroyed")
    }

    // mouseClick() once the item can take it.
    function click(item, x, y, button, modifiers, delay) {
        waitReady(item)
        mouseClick(item, x, y, button, modifiers, delay)
    }

    // mouseClick() at once, for a check that a busy or disabled item ignores
    // the press.
    function clickAnyway(item, x, y, button, modifiers, delay) {
        verify(item, "no item to press")
        mouseClick(item, x, y, button, modifiers, delay)
    }
}
