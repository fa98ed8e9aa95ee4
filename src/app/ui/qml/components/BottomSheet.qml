import QtQuick
import QtQuick.Controls
import Tovana

// A modal bottom sheet hosting a V6Sheet: it dims the window, slides up from
// the bottom edge, is at most 90 % of the window's height (and
// Theme.contentMaxWidth wide, centred) and closes on Escape, on a tap outside
// or with its "Đóng" button — unless `closable` is false, in which case every
// close but close() from code is refused.
Popup {
    id: popup

    property string title: ""
    property string subtitle: ""
    property bool scrollable: false
    property bool closable: true
    default property alias body: sheet.body
    property alias footer: sheet.footer

    // 0 hidden below the window's edge, 1 fully shown.
    property real revealed: 0
    readonly property real keyboardHeight: Qt.inputMethod.visible
                                           ? Qt.inputMethod.keyboardRectangle.height / Screen.devicePixelRatio
                                           : 0

    parent: Overlay.overlay
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: closable ? Popup.CloseOnEscape | Popup.CloseOnPressOutside : Popup.NoAutoClose

    width: parent ? Math.min(parent.width, Theme.contentMaxWidth) : 0
    height: parent ? Math.min(sheet.implicitHeight, parent.height * 0.9 - keyboardHeight) : 0
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? parent.height - keyboardHeight - height * revealed : 0

    Overlay.modal: Rectangle {
        objectName: "sheetScrim"
        color: Theme.scrim
        opacity: popup.revealed
    }

    background: Item {}

    contentItem: V6Sheet {
        id: sheet
        title: popup.title
        subtitle: popup.subtitle
        scrollable: popup.scrollable
        maximumHeight: popup.parent ? popup.parent.height * 0.9 - popup.keyboardHeight
                                    : Number.POSITIVE_INFINITY
        onCloseRequested: if (popup.closable) popup.close()
    }

    enter: Transition {
        NumberAnimation { property: "revealed"; from: 0; to: 1; duration: Motion.sheet; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "revealed"; from: 1; to: 0; duration: Motion.sheet; easing.type: Easing.InCubic }
    }
}
