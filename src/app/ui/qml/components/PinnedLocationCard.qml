import QtQuick
import QtQuick.Layouts
import Tovana

// The chosen location on the home screen: a card with shadow holding the
// flag, the name over a green dot and the status text, and a compact text
// button on the right that runs `action`.
Item {
    id: pinned

    property url flagSource
    property string name: ""
    property string statusText: ""
    property string buttonText: ""
    // Run by the text button (the card itself is not a button).
    property var action: null

    objectName: "pinnedLocationCard"
    implicitWidth: card.implicitWidth
    implicitHeight: card.implicitHeight

    Accessible.role: Accessible.Grouping
    Accessible.name: name

    TovCard {
        id: card
        anchors.fill: parent
        shadow: true
        padding: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            Image {
                objectName: "pinnedFlag"
                Layout.preferredWidth: 36
                Layout.preferredHeight: 36
                source: pinned.flagSource
                sourceSize.width: Math.ceil(36 * Screen.devicePixelRatio)
                sourceSize.height: Math.ceil(36 * Screen.devicePixelRatio)
                fillMode: Image.PreserveAspectFit
                smooth: true
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2

                TovText {
                    objectName: "pinnedName"
                    Layout.fillWidth: true
                    textStyle: V6Type.bodyStrong
                    text: pinned.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    Rectangle {
                        Layout.alignment: Qt.AlignVCenter
                        implicitWidth: 8
                        implicitHeight: 8
                        radius: 4
                        color: Theme.success
                    }

                    TovText {
                        objectName: "pinnedStatus"
                        Layout.fillWidth: true
                        textStyle: V6Type.sub
                        text: pinned.statusText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }

            TextButton {
                objectName: "pinnedButton"
                Layout.alignment: Qt.AlignVCenter
                text: pinned.buttonText
                visible: text.length > 0
                onClicked: if (typeof pinned.action === "function") pinned.action()
            }
        }
    }
}
