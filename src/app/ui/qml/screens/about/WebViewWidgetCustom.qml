import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// The web page screen: a bar with the title over the subtitle, and one web
// page below it. The web engine is loaded only here, when a page is about to
// be shown (WebPageView.qml is the one file that imports it); without an
// address, or without a web view, a message takes the page's place.
Page {
    id: page
    objectName: "webPageScreen"

    // What to show, from the route.
    property WebViewRequest model: null

    // For tests and tools.
    readonly property alias pageState: pageState
    readonly property Item view: viewLoader.item

    background: Rectangle { color: Theme.background }

    WebPageState {
        id: pageState
        request: page.model
    }

    LinkLauncher { id: launcher }

    Keys.onEscapePressed: event => {
        event.accepted = true
        Navigation.goBack()
    }

    header: Rectangle {
        objectName: "webPageBar"
        implicitHeight: Math.max(56, titles.implicitHeight + 16)
        color: Theme.surface

        IconButton {
            id: backButton
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 48
            implicitHeight: 48
            iconName: "chevron-left"
            iconSize: 24
            Accessible.name: qsTr("Quay lại")
            onClicked: Navigation.goBack()
        }

        ColumnLayout {
            id: titles
            anchors.centerIn: parent
            width: parent.width - 2 * (backButton.width + 8)
            spacing: 0

            TovText {
                objectName: "webPageTitle"
                Layout.fillWidth: true
                text: pageState.title
                textStyle: V6Type.titleLarge
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            TovText {
                objectName: "webPageSubtitle"
                Layout.fillWidth: true
                visible: text.length > 0
                text: pageState.subtitle
                textStyle: V6Type.titleSmall
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.outline
        }
    }

    // The page, once the screen is set up; the engine starts with it.
    Loader {
        id: viewLoader
        objectName: "webPageLoader"
        anchors.fill: parent
        visible: status === Loader.Ready
        onStatusChanged: if (status === Loader.Error) pageState.engineFailed()
    }

    Component.onCompleted: {
        if (pageState.content === WebPageState.Page && pageState.prepareEngine())
            viewLoader.setSource(Qt.resolvedUrl("WebPageView.qml"), { pageState: pageState })
    }

    ColumnLayout {
        objectName: "webPageMessage"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        visible: pageState.message.length > 0
        spacing: 14

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: pageState.content === WebPageState.NoAddress ? "globe" : "triangle-alert"
            color: Theme.textSecondary
            size: 40
        }
        TovText {
            objectName: "webPageMessageText"
            Layout.fillWidth: true
            text: pageState.message
            textStyle: V6Type.body
            color: Theme.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        OutlineButton {
            objectName: "openInBrowserButton"
            Layout.alignment: Qt.AlignHCenter
            visible: pageState.content !== WebPageState.NoAddress && pageState.canOpenInBrowser
            text: qsTr("Mở bằng trình duyệt")
            onClicked: launcher.open(pageState.pageUrl)
        }
    }
}
