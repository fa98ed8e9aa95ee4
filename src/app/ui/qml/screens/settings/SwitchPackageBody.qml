import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// The body of the subscription switch sheet for one opening: its own
// SubscriptionSwitcher, which loads the list once; a spinner while loading,
// "Không có gói nào" for an empty list, else the cards in a list at most
// `maxListHeight` tall, 12 apart.
ColumnLayout {
    id: body

    property real maxListHeight: 400
    readonly property alias switcher: switcher

    // The switch succeeded: the sheet closes with true.
    signal switchDone()

    objectName: "switchPackageBody"
    spacing: 0

    SubscriptionSwitcher {
        id: switcher
        objectName: "subscriptionSwitcher"
        onCloseRequested: result => { if (result) body.switchDone() }
        Component.onCompleted: load()
    }

    BusyArc {
        objectName: "switchPackageLoading"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 28
        Layout.bottomMargin: 28
        size: 32
        visible: switcher.loading
    }

    Icon {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 20
        visible: switcher.empty
        name: "package"
        size: 32
        color: Theme.textSecondary
    }

    TovText {
        objectName: "switchPackageEmpty"
        Layout.fillWidth: true
        Layout.topMargin: 10
        Layout.bottomMargin: 24
        visible: switcher.empty
        textStyle: V6Type.body
        color: Theme.textSecondary
        text: qsTr("Không có gói nào")
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    Flickable {
        id: list
        objectName: "switchPackageList"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(cards.implicitHeight, body.maxListHeight)
        visible: !switcher.loading && !switcher.empty
        contentWidth: width
        contentHeight: cards.implicitHeight
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ScrollBar.vertical: ScrollBar {
            policy: list.contentHeight > list.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }

        // Brings an item of the list into view (keyboard focus).
        function reveal(item) {
            const top = item.mapToItem(cards, 0, 0).y
            if (top < contentY)
                contentY = Math.max(0, top)
            else if (top + item.height > contentY + height)
                contentY = Math.min(Math.max(0, contentHeight - height), top + item.height - height)
        }

        ColumnLayout {
            id: cards
            width: list.width
            spacing: 12

            Repeater {
                model: switcher.cards
                delegate: SwitchPackageCard {
                    required property var modelData
                    Layout.fillWidth: true
                    entry: modelData
                    switching: switcher.switching
                    onSwitchRequested: subscriptionId => switcher.switchTo(subscriptionId)
                    onFocusedIn: item => list.reveal(item)
                }
            }
        }
    }
}
