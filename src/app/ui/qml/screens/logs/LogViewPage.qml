import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// The log screen, opened from the settings row "Nhật ký": the client's own
// diagnostics and the core's output of this run, newest last, with a level
// filter, a search, and "copy diagnostics". The list follows new lines while
// it is scrolled to its end; scrolled up, it stays where it is and a button
// brings it back to the newest line.
Page {
    id: page
    objectName: "logViewPage"

    readonly property alias logState: logState
    readonly property alias list: list
    // The list shows the newest line whenever one arrives.
    property bool following: true

    background: Rectangle { color: Theme.background }

    LogViewState {
        id: logState
        objectName: "logViewState"
    }

    function resumeFollowing() {
        following = true
        list.positionViewAtEnd()
    }

    function copyDiagnostics() {
        logState.copyDiagnostics()
        Toaster.show(logState.texts.copied, Toaster.Success)
    }

    Component.onCompleted: {
        list.positionViewAtEnd()
        search.field.forceActiveFocus()
    }

    Keys.onEscapePressed: event => {
        event.accepted = true
        Navigation.goBack()
    }
    Keys.onPressed: event => {
        if (event.matches(StandardKey.Find)) {
            event.accepted = true
            search.field.forceActiveFocus()
            search.field.selectAll()
        } else if (event.matches(StandardKey.Copy) && !search.field.activeFocus) {
            event.accepted = true
            page.copyDiagnostics()
        }
    }

    AuthExactShellV2 {
        anchors.fill: parent
        spacing: 12

        Item {
            Layout.fillWidth: true
            implicitHeight: 44

            SquareIconButton {
                id: backButton
                objectName: "backButton"
                anchors.left: parent.left
                iconName: "chevron-left"
                Accessible.name: logState.texts.back
                onClicked: Navigation.goBack()
            }

            TovText {
                objectName: "logTitle"
                anchors.left: backButton.right
                anchors.right: copyButton.left
                anchors.margins: 12
                anchors.verticalCenter: parent.verticalCenter
                text: logState.texts.title
                textStyle: V6Type.cardTitle
                elide: Text.ElideRight
                maximumLineCount: 1
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            SquareIconButton {
                id: copyButton
                objectName: "copyDiagnosticsButton"
                anchors.right: parent.right
                filled: true
                iconName: "copy"
                hint: logState.texts.copy
                Accessible.name: logState.texts.copy
                onClicked: page.copyDiagnostics()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            MiniSegment {
                id: levels
                objectName: "levelFilter"
                labels: logState.levelLabels
                currentIndex: logState.levelFilter
                accessibleName: logState.texts.filter
                onSelected: index => logState.levelFilter = index
            }

            Item { Layout.fillWidth: true }

            TovText {
                objectName: "logCount"
                text: logState.countText
                textStyle: V6Type.sub
                maximumLineCount: 1
            }
        }

        SearchBox {
            id: search
            objectName: "logSearch"
            Layout.fillWidth: true
            hint: logState.texts.search
            onTextChanged: logState.searchText = text
            onDownPressed: list.forceActiveFocus()
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 14
            color: Theme.surface
            border.width: 1
            border.color: list.activeFocus ? Theme.focusRing : Theme.outline

            ListView {
                id: list
                objectName: "logList"
                anchors.fill: parent
                anchors.margins: 8
                clip: true
                model: logState.lines
                reuseItems: true
                cacheBuffer: 400
                boundsBehavior: Flickable.StopAtBounds
                activeFocusOnTab: true
                Accessible.role: Accessible.List
                Accessible.name: logState.texts.title
                // Every row has this height (one line of the log style).
                readonly property real rowHeight: Math.ceil(V6Type.log.font.pixelSize * 1.6)

                // Only a move by the user decides whether the list follows.
                onMovementStarted: page.following = false
                onMovementEnded: page.following = atYEnd
                onCountChanged: {
                    if (page.following)
                        Qt.callLater(list.followTail)
                }
                // A full log keeps its count: new lines still arrive.
                Connections {
                    target: logState.lines
                    function onRowsInserted() {
                        if (page.following)
                            Qt.callLater(list.followTail)
                    }
                }
                onHeightChanged: {
                    if (page.following)
                        Qt.callLater(list.followTail)
                }

                function followTail() {
                    if (page.following)
                        positionViewAtEnd()
                }

                function scrollBy(delta) {
                    const top = originY
                    const bottom = Math.max(originY, originY + contentHeight - height)
                    contentY = Math.max(top, Math.min(bottom, contentY + delta))
                    page.following = atYEnd
                }

                Keys.onUpPressed: scrollBy(-rowHeight)
                Keys.onDownPressed: scrollBy(rowHeight)
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_PageUp) {
                        scrollBy(-height)
                    } else if (event.key === Qt.Key_PageDown) {
                        scrollBy(height)
                    } else if (event.key === Qt.Key_Home) {
                        page.following = false
                        positionViewAtBeginning()
                    } else if (event.key === Qt.Key_End) {
                        page.resumeFollowing()
                    } else {
                        return
                    }
                    event.accepted = true
                }

                ScrollBar.vertical: ScrollBar {
                    objectName: "logScrollBar"
                    onPressedChanged: {
                        if (pressed)
                            page.following = false
                        else
                            page.following = list.atYEnd
                    }
                }

                delegate: LogLineRow {
                    width: list.width
                    height: list.rowHeight
                }
            }

            TovText {
                objectName: "logEmptyText"
                anchors.centerIn: parent
                width: parent.width - 32
                visible: list.count === 0
                text: logState.emptyText
                textStyle: V6Type.body
                color: Theme.textSecondary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }

            PrimaryButton {
                id: followButton
                objectName: "followButton"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 12
                visible: !page.following && list.count > 0
                text: logState.texts.follow
                Accessible.name: text
                onClicked: page.resumeFollowing()
            }
        }
    }
}
