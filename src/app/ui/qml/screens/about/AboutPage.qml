import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// The about screen: the product, its version, and the ways to reach support
// (the support sheet) or the product's web site.
Page {
    id: page
    objectName: "aboutPage"

    // Route screens receive their state object here; this one has none.
    property var model: null

    // For tests and tools.
    readonly property alias supportSheet: supportSheet
    readonly property alias launcher: launcher

    background: Rectangle { color: Theme.background }

    AboutInfo {
        id: info
        Component.onCompleted: load()
    }

    LinkLauncher { id: launcher }

    AdminContactSheet { id: supportSheet }

    Keys.onEscapePressed: event => {
        event.accepted = true
        Navigation.goBack()
    }

    AuthExactShellV2 {
        anchors.fill: parent
        scrollable: true
        naturalHeight: true

        RowLayout {
            objectName: "aboutHeader"
            Layout.fillWidth: true
            spacing: 8

            IconButton {
                objectName: "backButton"
                Layout.leftMargin: -8
                implicitWidth: 48
                implicitHeight: 48
                iconName: "chevron-left"
                iconSize: 24
                Accessible.name: qsTr("Quay lại")
                onClicked: Navigation.goBack()
            }

            TovText {
                objectName: "aboutTitle"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: qsTr("Thông tin ứng dụng")
                textStyle: AuthType.h2
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        TovLogo {
            objectName: "aboutLogo"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 28
            kind: TovLogo.Bare
            size: 96
        }

        TovText {
            objectName: "productName"
            Layout.fillWidth: true
            Layout.topMargin: 14
            text: "Tovana"
            textStyle: AuthType.h2
            horizontalAlignment: Text.AlignHCenter
        }

        TovText {
            objectName: "versionLine"
            Layout.fillWidth: true
            Layout.topMargin: 6
            text: info.versionLine
            textStyle: AuthType.sub
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        TovText {
            objectName: "contactSection"
            Layout.fillWidth: true
            Layout.topMargin: 36
            Layout.bottomMargin: 4
            text: qsTr("LIÊN HỆ & HỖ TRỢ")
            textStyle: AuthType.section
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        AboutRow {
            objectName: "supportRow"
            Layout.fillWidth: true
            text: qsTr("Hỗ trợ kỹ thuật")
            iconName: "headset"
            iconColor: Theme.brandText
            onClicked: supportSheet.open()
        }

        AboutRow {
            objectName: "websiteRow"
            Layout.fillWidth: true
            text: qsTr("Website")
            iconName: "globe"
            iconColor: Theme.textSecondary
            onClicked: launcher.open(info.websiteUrl)
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 32
        }

        TovText {
            objectName: "footerLine"
            Layout.fillWidth: true
            text: info.footerLine
            textStyle: V6Type.footnote
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
