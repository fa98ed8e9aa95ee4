import QtQuick
import QtQuick.Layouts
import Tovana

// "Chọn DNS": the four presets, the one chosen when the dialog opened marked
// with a check. A tap stores the preset; the screen's state object then
// closes the dialog and confirms the choice.
SettingsDialog {
    id: dialog
    objectName: "dnsSelectorDialog"

    property SettingsScreenModel screenModel: null
    property int selectedAtOpen: 0

    initialFocus: options.itemAt(Math.max(0, Math.min(options.count - 1, selectedAtOpen)))

    onAboutToShow: selectedAtOpen = screenModel ? screenModel.dnsIndex : 0

    TovText {
        objectName: "dnsDialogTitle"
        Layout.fillWidth: true
        Layout.bottomMargin: 2
        textStyle: V6Type.cardTitle
        text: qsTr("Chọn DNS")
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Repeater {
        id: options
        model: dialog.screenModel ? dialog.screenModel.dnsPresets : []

        delegate: TovCard {
            id: option
            required property var modelData
            readonly property bool current: modelData.value === dialog.selectedAtOpen

            objectName: "dnsOption_" + modelData.value
            Layout.fillWidth: true
            padding: 14
            radius: 14
            background: current ? Theme.selectedTint : Theme.surface
            borderColor: current ? Theme.brand : Theme.outline
            accessibleName: modelData.label + ", " + modelData.note
            action: function() { dialog.screenModel.chooseDns(option.modelData.value, dialog) }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    TovText {
                        objectName: "dnsOptionLabel"
                        Layout.fillWidth: true
                        textStyle: V6Type.bodyStrong
                        text: option.modelData.label
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    TovText {
                        objectName: "dnsOptionNote"
                        Layout.fillWidth: true
                        textStyle: V6Type.sub
                        text: option.modelData.note
                        wrapMode: Text.Wrap
                    }
                }

                Icon {
                    objectName: "dnsOptionCheck"
                    Layout.alignment: Qt.AlignVCenter
                    visible: option.current
                    name: "circle-check"
                    color: Theme.brand
                    size: 22
                }
            }
        }
    }

    OutlineButton {
        objectName: "dnsCloseButton"
        Layout.fillWidth: true
        Layout.topMargin: 4
        text: S.close
        onClicked: dialog.close()
    }
}
