import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// First launch: the language of the application.
Page {
    id: page
    objectName: "languageScreen"

    property var model: null

    background: Rectangle { color: Theme.background }

    LanguageChoice {
        id: choice
    }

    AuthExactShellV2 {
        anchors.fill: parent
        scrollable: true
        naturalHeight: true

        Item { Layout.fillHeight: true; Layout.minimumHeight: 8 }

        TovLogo {
            Layout.alignment: Qt.AlignHCenter
            kind: TovLogo.Tile
            size: 84
            radius: 24
        }

        TovText {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 20
            text: qsTr("Chọn ngôn ngữ")
            textStyle: AuthType.h1
        }

        TovText {
            Layout.fillWidth: true
            Layout.topMargin: 6
            text: "Выберите язык · Select language · 选择语言"  // the same in every language
            textStyle: AuthType.sub
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 24
            spacing: 12

            Repeater {
                model: choice.options

                delegate: LanguageOptionCard {
                    required property var modelData
                    required property int index
                    Layout.fillWidth: true
                    objectName: "languageOption_" + modelData.code
                    name: modelData.name
                    secondLine: modelData.secondLine
                    selected: choice.selected === modelData.code
                    action: function() { choice.selected = modelData.code }
                }
            }
        }

        PrimaryButton {
            objectName: "continueButton"
            Layout.fillWidth: true
            Layout.topMargin: 24
            text: qsTr("Tiếp tục")
            onClicked: choice.confirm()
        }

        TovText {
            Layout.fillWidth: true
            Layout.topMargin: 12
            text: qsTr("Có thể đổi lại trong phần Cài đặt")
            textStyle: V6Type.sub
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: 8 }
    }
}
