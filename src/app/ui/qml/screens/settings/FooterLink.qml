import QtQuick
import Tovana

// An underlined text in the footer that runs `action` when tapped, or with
// Enter or Space while it has keyboard focus.
TovText {
    id: link

    property var action: null

    textStyle: V6Type.sub
    color: Theme.brandText
    activeFocusOnTab: true

    Accessible.role: Accessible.Link
    Accessible.name: text
    Accessible.onPressAction: activate()

    function activate() {
        if (typeof action === "function")
            action()
    }

    Rectangle {
        objectName: "footerLinkUnderline"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.baseline
        anchors.topMargin: 2
        height: 1
        color: link.color
    }

    MouseArea {
        anchors.fill: parent
        anchors.margins: -6
        cursorShape: Qt.PointingHandCursor
        onClicked: link.activate()
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true
            link.activate()
        }
    }

    FocusRing {
        gap: 2
        targetRadius: 4
    }
}
