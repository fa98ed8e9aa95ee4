import QtQuick
import QtQuick.Layouts
import Tovana

// One row of a settings card: a leading icon, the title, an optional
// subtitle under it, an optional text and trailing control (its children)
// at the right end. With an `action` (a function) the whole row is a button:
// it takes keyboard focus, shows a press highlight, runs the action on a
// tap, Enter or Space, and ends in a chevron unless it has a trailing
// control or `chevron` is false.
Item {
    id: row

    property string iconName: ""
    property string title: ""
    property string subtitle: ""
    property string trailingText: ""
    property color titleColor: Theme.text
    property color iconColor: Theme.text
    property var action: null
    property bool chevron: true
    default property alias trailing: trailingSlot.data

    readonly property bool actionable: typeof action === "function"
    readonly property bool hasTrailing: trailingSlot.children.length > 0
    property bool keyPressed: false

    Layout.fillWidth: true
    implicitWidth: 320
    implicitHeight: Math.max(60, content.implicitHeight + 20)
    activeFocusOnTab: actionable

    Accessible.role: actionable ? Accessible.Button : Accessible.StaticText
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.focusable: actionable
    Accessible.onPressAction: activate()

    function activate() {
        if (actionable)
            action()
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: 4
        radius: 12
        color: Theme.pressOverlay
        opacity: mouse.pressed || row.keyPressed ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Motion.press } }
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 12

        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 36
            implicitHeight: 36
            radius: 10
            color: Theme.background

            Icon {
                objectName: "rowIcon"
                anchors.centerIn: parent
                name: row.iconName
                color: row.iconColor
                size: 18
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            TovText {
                objectName: "rowTitle"
                Layout.fillWidth: true
                textStyle: V6Type.body
                color: row.titleColor
                text: row.title
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            TovText {
                objectName: "rowSubtitle"
                Layout.fillWidth: true
                visible: text.length > 0
                textStyle: V6Type.sub
                text: row.subtitle
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        TovText {
            objectName: "rowTrailingText"
            Layout.alignment: Qt.AlignVCenter
            visible: text.length > 0
            textStyle: V6Type.ping
            text: row.trailingText
            maximumLineCount: 1
        }

        Row {
            id: trailingSlot
            Layout.alignment: Qt.AlignVCenter
            visible: children.length > 0
            spacing: 8
        }

        Icon {
            objectName: "rowChevron"
            Layout.alignment: Qt.AlignVCenter
            visible: row.actionable && row.chevron && !row.hasTrailing
            name: "chevron-right"
            color: Theme.textSecondary
            size: 18
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: row.actionable
        cursorShape: Qt.PointingHandCursor
        onClicked: row.activate()
    }

    Keys.enabled: actionable
    Keys.onPressed: event => {
        if (event.isAutoRepeat)
            return
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            row.activate()
        } else if (event.key === Qt.Key_Space) {
            event.accepted = true
            row.keyPressed = true
        }
    }
    Keys.onReleased: event => {
        if (event.key === Qt.Key_Space && !event.isAutoRepeat && row.keyPressed) {
            event.accepted = true
            row.keyPressed = false
            row.activate()
        }
    }
    onActiveFocusChanged: if (!activeFocus) keyPressed = false

    FocusRing {
        gap: -3
        targetRadius: 15
    }
}
