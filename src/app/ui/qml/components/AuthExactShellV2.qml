import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// The page frame of the home, about, server list and sign-in screens: the
// page background, the content column with an even inner margin, at least as
// tall as the page, centred and at most Theme.contentMaxWidth wide.
//
// scrollable: the page scrolls vertically (wheel, drag, scroll bar, PageUp,
//   PageDown, arrows, Home, End) and follows the keyboard focus; without it
//   the column has exactly the page's height.
// naturalHeight: the column takes its natural height first, and items with
//   Layout.fillHeight share what is left of the page's height; without it a
//   scrolling column keeps its natural height (the page behind still fills).
Rectangle {
    id: shell

    default property alias content: column.data
    property bool scrollable: false
    property bool naturalHeight: false
    property real margin: 20
    // Between the column's items.
    property alias spacing: column.spacing
    readonly property alias flickable: flick

    color: Theme.background
    objectName: "pageShell"

    readonly property real innerHeight: Math.max(0, flick.height - 2 * margin)

    Flickable {
        id: flick
        objectName: "pageShellFlickable"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: frame.height
        interactive: shell.scrollable && contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick

        ScrollBar.vertical: ScrollBar {
            objectName: "pageShellScrollBar"
            policy: shell.scrollable && flick.contentHeight > flick.height ? ScrollBar.AsNeeded
                                                                             : ScrollBar.AlwaysOff
        }

        Item {
            id: frame
            x: Math.round((flick.width - width) / 2)
            width: Math.min(flick.width, Theme.contentMaxWidth)
            height: column.height + 2 * shell.margin

            ColumnLayout {
                id: column
                objectName: "pageShellColumn"
                x: shell.margin
                y: shell.margin
                width: frame.width - 2 * shell.margin
                spacing: 0
                height: !shell.scrollable ? shell.innerHeight
                        : shell.naturalHeight ? Math.max(implicitHeight, shell.innerHeight)
                        : implicitHeight
            }
        }
    }

    // Keys that reach the page unhandled scroll it.
    Keys.enabled: scrollable
    Keys.onPressed: event => {
        const line = 48
        const page = Math.max(line, flick.height - line)
        let target = flick.contentY
        switch (event.key) {
        case Qt.Key_Up: target -= line; break
        case Qt.Key_Down: target += line; break
        case Qt.Key_PageUp: target -= page; break
        case Qt.Key_PageDown: target += page; break
        case Qt.Key_Home: target = 0; break
        case Qt.Key_End: target = flick.contentHeight; break
        default: return
        }
        scrollTo(target)
        event.accepted = true
    }

    function scrollTo(contentY) {
        const bottom = Math.max(0, flick.contentHeight - flick.height)
        flick.contentY = Math.max(0, Math.min(bottom, contentY))
    }

    // The item that takes keyboard focus inside the page is scrolled into view.
    Connections {
        target: shell.scrollable ? shell.Window.window : null
        function onActiveFocusItemChanged() {
            const item = shell.Window.window ? shell.Window.window.activeFocusItem : null
            if (!item || item === shell)
                return
            for (let p = item.parent; p; p = p.parent) {
                if (p === column) {
                    const r = item.mapToItem(frame, 0, 0)
                    if (r.y - shell.margin < flick.contentY)
                        shell.scrollTo(r.y - shell.margin)
                    else if (r.y + item.height + shell.margin > flick.contentY + flick.height)
                        shell.scrollTo(r.y + item.height + shell.margin - flick.height)
                    return
                }
            }
        }
    }
}
