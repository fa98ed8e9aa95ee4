import QtQuick
import QtQuick.Layouts
import Tovana

// The device footer of the home screen: the account and device identifiers
// with a copy icon (a tap, Enter or Space asks to copy once the hash is
// known), and below it the privacy line; both centred.
Item {
    id: footer

    // "ID … · HWID …"
    property string line: ""
    property bool hashKnown: false

    signal copyRequested()

    implicitWidth: Math.max(row.implicitWidth, privacy.implicitWidth)
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: footer.width
        spacing: 6

        Item {
            id: row
            objectName: "deviceRow"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, footer.width)
            implicitWidth: content.implicitWidth + 16
            implicitHeight: content.implicitHeight + 10
            activeFocusOnTab: true

            readonly property real radius: 8
            property bool keyPressed: false

            Accessible.role: Accessible.Button
            Accessible.name: qsTr("Sao chép Device ID")
            Accessible.description: footer.line
            Accessible.focusable: true
            Accessible.onPressAction: footer.copyRequested()

            Rectangle {
                anchors.fill: parent
                radius: row.radius
                color: Theme.pressOverlay
                opacity: mouse.pressed || row.keyPressed ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: Motion.press } }
            }

            RowLayout {
                id: content
                anchors.centerIn: parent
                width: row.width - 16
                spacing: 6

                TovText {
                    objectName: "deviceLine"
                    Layout.fillWidth: true
                    textStyle: V6Type.ping
                    text: footer.line
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }

                Icon {
                    objectName: "deviceCopyIcon"
                    Layout.alignment: Qt.AlignVCenter
                    name: "copy"
                    color: Theme.textSecondary
                    size: 14
                    opacity: footer.hashKnown ? 1 : 0.4
                }
            }

            MouseArea {
                id: mouse
                anchors.fill: parent
                cursorShape: footer.hashKnown ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: footer.copyRequested()
            }

            Keys.onPressed: event => {
                if (event.isAutoRepeat)
                    return
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    event.accepted = true
                    footer.copyRequested()
                } else if (event.key === Qt.Key_Space) {
                    event.accepted = true
                    row.keyPressed = true
                }
            }
            Keys.onReleased: event => {
                if (event.key === Qt.Key_Space && !event.isAutoRepeat && row.keyPressed) {
                    event.accepted = true
                    row.keyPressed = false
                    footer.copyRequested()
                }
            }
            onActiveFocusChanged: if (!activeFocus) keyPressed = false

            FocusRing {
                targetRadius: row.radius
            }
        }

        Row {
            id: privacy
            objectName: "privacyLine"
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "shield-check"
                color: Theme.success
                size: 14
            }

            TovText {
                objectName: "privacyText"
                anchors.verticalCenter: parent.verticalCenter
                textStyle: V6Type.sub
                text: qsTr("Tovana không lưu nhật ký hoạt động")
            }
        }
    }
}
