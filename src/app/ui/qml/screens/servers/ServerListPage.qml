import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// The server list: pick the server (or, in balancing mode, the balancing
// profile) of the next connect. Opened by the home screen with
// Navigation.pushScreen("ServerListPage", {currentIndex, isLoadBalancing,
// onChanged, onClosed}); it closes with the chosen index, or with undefined
// through its back button or Escape.
Page {
    id: page
    objectName: "serverListPage"

    // The selected server index (server mode).
    property int currentIndex: 0
    property bool isLoadBalancing: false
    // Called after a choice was stored and after a successful download.
    property var onChanged: null
    // Called once when the page closes: the chosen index, or undefined.
    property var onClosed: null

    readonly property alias listState: listState
    // The entries are read (Component.onCompleted).
    property bool loaded: false

    background: Rectangle { color: Theme.background }

    ServerListState {
        id: listState
        objectName: "serverListState"
        loadBalancing: page.isLoadBalancing
        currentIndex: page.currentIndex
        onChangeReported: {
            if (typeof page.onChanged === "function")
                page.onChanged()
        }
        onCloseRequested: result => {
            if (typeof page.onClosed === "function")
                page.onClosed(result)
            Navigation.goBack()
        }
    }

    Component.onCompleted: {
        listState.load()
        loaded = true
        list.positionAtSelection()
        listState.openAfterFrame(page.Window.window)
    }

    Keys.onEscapePressed: event => {
        event.accepted = true
        listState.back()
    }
    Keys.onPressed: event => {
        if (event.matches(StandardKey.Find)) {
            event.accepted = true
            search.field.forceActiveFocus()
            search.field.selectAll()
        }
    }

    AuthExactShellV2 {
        anchors.fill: parent
        spacing: 16

        Item {
            Layout.fillWidth: true
            implicitHeight: 44

            SquareIconButton {
                id: backButton
                objectName: "backButton"
                anchors.left: parent.left
                iconName: "chevron-left"
                Accessible.name: qsTr("Quay lại")
                onClicked: listState.back()
            }

            TovText {
                objectName: "serverListTitle"
                anchors.left: backButton.right
                anchors.right: listState.loadBalancing ? refreshButton.left : sortButton.left
                anchors.margins: 12
                anchors.verticalCenter: parent.verticalCenter
                text: listState.title
                textStyle: V6Type.cardTitle
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            // Server mode: the order by latency and the probes again.
            SquareIconButton {
                id: sortButton
                objectName: "sortByLatencyButton"
                anchors.right: measureButton.left
                anchors.rightMargin: 8
                visible: !listState.loadBalancing
                checkable: true
                checked: listState.sortByLatency
                iconName: "gauge"
                hint: qsTr("Sắp xếp theo độ trễ")
                Accessible.name: qsTr("Sắp xếp theo độ trễ")
                onToggled: {
                    listState.sortByLatency = checked
                    checked = Qt.binding(() => listState.sortByLatency)
                }
            }

            SquareIconButton {
                id: measureButton
                objectName: "measureAgainButton"
                anchors.right: refreshButton.left
                anchors.rightMargin: 8
                visible: !listState.loadBalancing
                iconName: listState.probing ? "hourglass" : "activity"
                hint: qsTr("Đo lại")
                Accessible.name: listState.probing ? qsTr("Đo lại (đang đo)") : qsTr("Đo lại")
                onClicked: listState.pingAll()
            }

            SquareIconButton {
                id: refreshButton
                objectName: "refreshButton"
                anchors.right: parent.right
                filled: true
                iconName: listState.downloading ? "hourglass" : "refresh-cw"
                Accessible.name: listState.downloading ? qsTr("Đang tải danh sách máy chủ") : qsTr("Tải lại danh sách máy chủ")
                onClicked: listState.refreshAll()
            }
        }

        SearchBox {
            id: search
            Layout.fillWidth: true
            hint: listState.searchHint
            onTextChanged: {
                listState.filter.filterText = text
                list.currentIndex = listState.filter.count > 0 ? 0 : -1
                list.positionViewAtBeginning()
            }
            onDownPressed: {
                list.forceActiveFocus()
                if (list.currentIndex < 0 && list.count > 0)
                    list.currentIndex = 0
            }
            onAccepted: list.chooseCurrent()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: list
                objectName: "serverList"
                // A few pixels beyond the column on every side, so that the
                // focus ring around a tile is not cut by the clip.
                readonly property real ringSpace: 4
                anchors.fill: parent
                anchors.leftMargin: -ringSpace
                anchors.rightMargin: -ringSpace
                topMargin: ringSpace
                bottomMargin: ringSpace
                clip: true
                activeFocusOnTab: true
                keyNavigationEnabled: true
                model: listState.filter
                reuseItems: true
                spacing: 10
                cacheBuffer: 240
                boundsBehavior: Flickable.StopAtBounds
                currentIndex: -1
                highlightMoveDuration: 0
                Accessible.role: Accessible.List
                Accessible.name: listState.title

                property bool positioned: false
                // A tile is pressed: results do not move the rows until it is released.
                property bool tilePressed: false
                // The full-list index of the current entry, kept across a change of order.
                property int currentSource: -1

                Binding {
                    target: listState.filter
                    property: "orderHeld"
                    value: list.tilePressed || list.moving
                }

                Connections {
                    target: listState.filter
                    function onOrderAboutToChange() {
                        list.currentSource = listState.filter.sourceIndex(list.currentIndex)
                    }
                    function onOrderChanged() {
                        if (list.currentSource >= 0)
                            list.currentIndex = listState.filter.proxyRow(list.currentSource)
                    }
                }

                // The chosen entry in view on opening.
                function positionAtSelection() {
                    if (positioned || !page.loaded || height <= 0)
                        return
                    positioned = true
                    const row = listState.filter.proxyRow(listState.selectedIndex)
                    currentIndex = row >= 0 ? row : (count > 0 ? 0 : -1)
                    if (row >= 0)
                        positionViewAtIndex(row, ListView.Center)
                }
                onHeightChanged: positionAtSelection()

                function chooseCurrent() {
                    if (currentIndex >= 0)
                        listState.select(listState.filter.sourceIndex(currentIndex))
                }

                Keys.onReturnPressed: chooseCurrent()
                Keys.onEnterPressed: chooseCurrent()
                // Typing goes to the search.
                Keys.onPressed: event => {
                    const plain = !(event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
                    if (plain && event.text.length > 0 && event.text.charCodeAt(0) > 32) {
                        event.accepted = true
                        search.field.forceActiveFocus()
                        search.field.insert(search.field.cursorPosition, event.text)
                    }
                }

                ScrollBar.vertical: ScrollBar {
                    objectName: "serverListScrollBar"
                }

                delegate: ServerTile {
                    x: list.ringSpace
                    width: list.width - 2 * list.ringSpace
                    balancing: listState.loadBalancing
                    focusShown: ListView.isCurrentItem && list.activeFocus
                    onPressedChanged: list.tilePressed = pressed
                    onActivated: {
                        list.currentIndex = index
                        listState.select(sourceIndex)
                    }
                }
            }

            TovText {
                objectName: "emptyText"
                anchors.centerIn: parent
                width: parent.width
                visible: listState.filter.count === 0
                text: listState.emptyText
                textStyle: V6Type.body
                color: Theme.textSecondary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }
}
