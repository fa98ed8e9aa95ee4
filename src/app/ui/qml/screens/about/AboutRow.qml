import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// One row of the about screen's contact list: an icon, the title, a chevron
// and a hairline under it. The whole row is a button (click, Enter, Space).
AbstractButton {
    id: row

    property string iconName: ""
    property color iconColor: Theme.textSecondary

    implicitHeight: 60
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    padding: 0
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.onPressAction: clicked()

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: 1
            radius: 10
            color: Theme.pressOverlay
            opacity: row.down || row.hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Motion.press } }
        }
        Rectangle {
            objectName: "aboutRowDivider"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.divider
        }
        FocusRing {
            target: row
            targetRadius: 10
        }
    }

    contentItem: RowLayout {
        spacing: 14

        Icon {
            Layout.leftMargin: 4
            Layout.alignment: Qt.AlignVCenter
            name: row.iconName
            color: row.iconColor
            size: 26
        }
        TovText {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: row.text
            textStyle: AuthType.serverName
            // One line: centred on the icon without the style's extra leading.
            lineHeight: 1
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Icon {
            Layout.rightMargin: 4
            Layout.alignment: Qt.AlignVCenter
            name: "chevron-right"
            color: AuthType.actionIcon
            size: 20
        }
    }
}
