import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// The support contact sheet ("Hỗ trợ 24/7"): open() shows it over the window.
// Each channel card closes the sheet, then opens its link (or, for the
// hotline, the hotline sheet). A link the platform cannot open is named in a
// toast while the screen that declared the sheet is still shown.
BottomSheet {
    id: sheet
    objectName: "adminContactSheet"

    title: qsTr("Hỗ trợ 24/7")
    subtitle: qsTr("Đội hỗ trợ phản hồi trong vòng 15 phút, kể cả cuối tuần.")
    scrollable: true

    // Opens the links; it belongs to the screen that declared the sheet.
    property LinkLauncher launcher: LinkLauncher {}
    readonly property SupportContacts contacts: SupportContacts {}
    readonly property HotlineSheet hotlineSheet: HotlineSheet {
        // Over the same window as this sheet (it is no item to find one from).
        parent: sheet.parent
        launcher: sheet.launcher
    }

    Overlay.modal: Rectangle {
        objectName: "sheetScrim"
        color: Theme.scrimStrong
        opacity: sheet.revealed
    }

    // The card of the channel at `index` was chosen.
    function choose(index) {
        const channel = contacts.channels[index]
        close()
        if (channel.opensHotlines)
            hotlineSheet.open()
        else
            launcher.open(channel.link)
    }

    Repeater {
        id: channelRepeater
        model: sheet.contacts.channels

        delegate: SupportChannelCard {
            required property int index
            required property var modelData
            objectName: "supportChannel_" + modelData.key
            Layout.fillWidth: true
            // Room for the focus ring inside the scrolling body.
            Layout.topMargin: index === 0 ? 4 : 0
            Layout.bottomMargin: index === channelRepeater.count - 1 ? 4 : 0
            channel: modelData
            action: function() { sheet.choose(index) }
        }
    }
}
