import QtQuick
import QtQuick.Layouts
import Tovana

// One subscription of the switch sheet: its name (in the accent colour with
// the badge "Đang dùng" when it is the one in use), its traffic and device
// line, its expiry line, and for the others the button "Chuyển sang gói này",
// which shows a small spinner and does not react while any switch runs.
TovCard {
    id: card

    // SubscriptionCard::toVariantMap: id, name, isCurrent, canSwitch, trafficLine, expiryLine...
    required property var entry
    property bool switching: false
    readonly property string key: entry.id !== undefined ? String(entry.id) : "none"

    signal switchRequested(var subscriptionId)
    // The keyboard reached the card's button: the list shows the card.
    signal focusedIn(Item item)

    objectName: "switchPackageCard_" + key
    padding: 16
    spacing: 6
    background: entry.isCurrent ? Theme.selectedTint : Theme.surface
    borderColor: entry.isCurrent ? Theme.accent : Theme.outline
    accessibleName: entry.name

    RowLayout {
        Layout.fillWidth: true
        spacing: 10

        TovText {
            objectName: "planName_" + card.key
            Layout.fillWidth: true
            textStyle: V6Type.cardTitle
            color: card.entry.isCurrent ? Theme.accent : V6Type.cardTitle.color
            text: card.entry.name
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
        }

        V6Badge {
            objectName: "currentBadge_" + card.key
            Layout.alignment: Qt.AlignTop
            visible: card.entry.isCurrent
            label: qsTr("Đang dùng")
            badgeStyle: V6Badge.Outline
        }
    }

    TovText {
        objectName: "trafficLine_" + card.key
        Layout.fillWidth: true
        Layout.topMargin: 2
        textStyle: V6Type.sub
        text: card.entry.trafficLine
        wrapMode: Text.Wrap
    }

    TovText {
        objectName: "expiryLine_" + card.key
        Layout.fillWidth: true
        textStyle: V6Type.sub
        text: card.entry.expiryLine
        wrapMode: Text.Wrap
    }

    OutlineButton {
        id: switchButton
        objectName: "switchButton_" + card.key
        Layout.fillWidth: true
        Layout.topMargin: 8
        visible: card.entry.canSwitch
        implicitHeight: 44
        text: qsTr("Chuyển sang gói này")
        busy: card.switching
        Accessible.name: text + ": " + card.entry.name
        onClicked: card.switchRequested(card.entry.id)
        onActiveFocusChanged: if (activeFocus) card.focusedIn(card)

        // A small spinner in place of the label while a switch runs.
        contentItem: Item {
            implicitWidth: label.implicitWidth
            implicitHeight: label.implicitHeight

            TovText {
                id: label
                anchors.fill: parent
                textStyle: switchButton.textStyle
                color: switchButton.labelColor
                text: switchButton.text
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                visible: !switchButton.busy
            }

            BusyArc {
                objectName: "switchSpinner_" + card.key
                anchors.centerIn: parent
                size: 18
                color: switchButton.labelColor
                visible: switchButton.busy
            }
        }
    }
}
