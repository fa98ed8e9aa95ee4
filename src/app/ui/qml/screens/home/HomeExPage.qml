import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// The home screen: the connection switch and state, the public IP, time and
// traffic of the connection, the plan when it ran out, the server or
// balancing profile of the next connect, and the device identity. Every value
// comes from the controller and the view-model declared below; the screen
// only lays them out and passes the user's actions on.
Page {
    id: page
    objectName: "homeScreen"

    // The home route's server-change notifier.
    property StateModel model: null

    // For tests and tools.
    readonly property alias controller: controller
    readonly property alias viewModel: home

    background: Rectangle { color: Theme.background }

    HomeController {
        id: controller
        stateModel: page.model
        Component.onCompleted: start()
    }

    HomeViewModel {
        id: home
        controller: controller
        connectedText: S.connected
    }

    // Shows the update dialog the update check asks for.
    UpdateDialog {}

    // "Đổi": a refusal as a toast, else the server list, which reports a
    // stored choice through onChanged and its result through onClosed.
    function openServerList() {
        const request = home.serverListRequest()
        if (request.currentIndex === undefined)
            return
        const vm = home
        const ctl = controller
        Navigation.pushScreen("ServerListPage", {
            currentIndex: request.currentIndex,
            isLoadBalancing: request.isLoadBalancing,
            onChanged: function() { if (ctl) ctl.reloadData() },
            onClosed: function(result) { if (vm) vm.serverListClosed(request, result) }
        })
    }

    AuthExactShellV2 {
        anchors.fill: parent
        scrollable: true
        naturalHeight: true

        RowLayout {
            objectName: "homeHeader"
            Layout.fillWidth: true
            spacing: 12

            TovLogo {
                objectName: "homeLogo"
                Layout.alignment: Qt.AlignVCenter
                kind: TovLogo.Horizontal
                logoHeight: 30
            }

            Item { Layout.fillWidth: true }

            HomeSquareButton {
                objectName: "menuButton"
                Layout.alignment: Qt.AlignVCenter
                iconName: "menu"
                Accessible.name: qsTr("Cài đặt")
                onClicked: Navigation.goSettingPage()
            }
        }

        TickRow {
            Layout.fillWidth: true
            Layout.topMargin: 14
        }

        HomePlanStrip {
            objectName: "planStrip"
            Layout.fillWidth: true
            Layout.topMargin: 16
            visible: home.planShown
            expiryText: home.expiryText
            usageText: home.usageText
            showBar: !home.planUnlimited
            fraction: home.planFraction
            tone: home.planTone
            warningText: home.planWarning
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: 20 }

        BigHorizontalToggle {
            objectName: "connectionToggle"
            Layout.alignment: Qt.AlignHCenter
            value: home.connected
            busy: home.busy
            accessibleName: home.connected ? qsTr("Ngắt kết nối") : qsTr("Kết nối")
            action: function(on) { controller.toggleConnection(on) }
        }

        TovText {
            objectName: "statusTitle"
            Layout.fillWidth: true
            Layout.topMargin: 22
            textStyle: V6Type.h2
            text: home.statusTitle
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        TovText {
            objectName: "ipLine"
            Layout.fillWidth: true
            Layout.topMargin: 6
            textStyle: V6Type.sub
            text: home.ipLine
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        // Connected, but traffic does not pass as it should.
        TovText {
            objectName: "healthLine"
            Layout.fillWidth: true
            Layout.topMargin: 6
            visible: home.degraded
            textStyle: V6Type.sub
            color: Theme.warningText
            text: home.healthLine
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        TextButton {
            objectName: "failoverButton"
            Layout.alignment: Qt.AlignHCenter
            visible: home.failoverOffered
            text: S.failoverAction
            onClicked: home.failover()
        }

        HomeStatStrip {
            objectName: "statStrip"
            Layout.fillWidth: true
            Layout.topMargin: 22
            clockValue: home.clockValue
            downloadValue: home.downloadValue
            uploadValue: home.uploadValue
        }

        Item { Layout.fillHeight: true; Layout.minimumHeight: 20 }

        PinnedLocationCard {
            objectName: "locationCard"
            Layout.fillWidth: true
            flagSource: Assets.roundFlag(home.locationFlag)
            name: home.locationName
            statusText: home.locationStatus
            buttonText: qsTr("Đổi")
            action: function() { page.openServerList() }
        }

        HomeDeviceFooter {
            objectName: "deviceFooter"
            Layout.fillWidth: true
            Layout.topMargin: 16
            line: home.deviceLine
            hashKnown: home.hashKnown
            onCopyRequested: home.copyDeviceHash()
            Component.onCompleted: home.loadDeviceHash()
        }
    }
}
