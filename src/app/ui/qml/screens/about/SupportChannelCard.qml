import QtQuick
import QtQuick.Layouts
import Tovana

// One channel of the support sheet: a tile in the channel's colour at 14 %
// behind its icon in the colour, the title over a one-line subtitle, and a
// chevron. The whole card is a button.
TovCard {
    id: card

    // One entry of SupportContacts.channels.
    required property var channel

    shadow: true
    padding: 14
    accessibleName: channel.title + ", " + channel.subtitle

    RowLayout {
        Layout.fillWidth: true
        spacing: 14

        Rectangle {
            objectName: "channelTile"
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 40
            implicitHeight: 40
            radius: 12
            color: card.channel.tint

            Icon {
                objectName: "channelIcon"
                anchors.centerIn: parent
                name: card.channel.icon
                color: card.channel.color
                size: 22
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            TovText {
                objectName: "channelTitle"
                Layout.fillWidth: true
                text: card.channel.title
                textStyle: V6Type.bodyStrong
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            TovText {
                objectName: "channelSubtitle"
                Layout.fillWidth: true
                text: card.channel.subtitle
                textStyle: V6Type.sub
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Icon {
            Layout.alignment: Qt.AlignVCenter
            name: "chevron-right"
            color: AuthType.actionIcon
            size: 20
        }
    }
}
