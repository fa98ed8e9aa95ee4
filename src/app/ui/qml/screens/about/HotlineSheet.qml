import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// The hotline sheet ("Chọn số hotline"): one card per configured hotline, in
// order; a card closes the sheet and dials "tel:" + the number.
BottomSheet {
    id: sheet
    objectName: "hotlineSheet"

    title: qsTr("Chọn số hotline")
    scrollable: true

    // Opens the "tel:" links; set by the sheet that opens this one.
    property LinkLauncher launcher: null
    readonly property SupportContacts contacts: SupportContacts {}

    Overlay.modal: Rectangle {
        objectName: "sheetScrim"
        color: Theme.scrimStrong
        opacity: sheet.revealed
    }

    function choose(index) {
        const hotline = contacts.hotlines[index]
        close()
        if (launcher)
            launcher.open(hotline.link)
    }

    Repeater {
        id: hotlineRepeater
        model: sheet.contacts.hotlines

        delegate: TovCard {
            id: card
            required property int index
            required property var modelData
            objectName: "hotlineCard_" + index
            Layout.fillWidth: true
            // Room for the focus ring inside the scrolling body.
            Layout.topMargin: index === 0 ? 4 : 0
            Layout.bottomMargin: index === hotlineRepeater.count - 1 ? 4 : 0
            shadow: true
            padding: 14
            accessibleName: qsTr("Gọi %1").arg(modelData.display)
            action: function() { sheet.choose(card.index) }

            RowLayout {
                Layout.fillWidth: true
                spacing: 14

                RoundedFlag {
                    objectName: "hotlineFlag"
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: 30
                    implicitHeight: 22
                    radius: 4
                    code: card.modelData.country
                }
                TovText {
                    objectName: "hotlineNumber"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    text: card.modelData.display
                    textStyle: V6Type.bodyStrong
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Icon {
                    Layout.alignment: Qt.AlignVCenter
                    name: "phone"
                    color: Theme.success
                    size: 20
                }
            }
        }
    }
}
