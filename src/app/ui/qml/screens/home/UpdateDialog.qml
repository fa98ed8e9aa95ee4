import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// The update dialog, bound to an UpdateDialogModel: the new version, the
// download status ("Chưa tải", an empty bar, "Đã tải: 0 B"), "Đóng" and
// "Tải APK". On this platform nothing is downloaded: "Tải APK" shows the red
// note and "Thử lại". Modal: a tap beside it does nothing; "Đóng", the round
// close button and Escape close it, and with it the model (model.close()).
//
// It shows every dialog UpdateCheck asks for while it exists (the home
// screen hosts it); show(model) opens it for a given model.
Popup {
    id: dialog

    // The model shown; null while closed.
    property UpdateDialogModel dialogModel: null

    readonly property bool noteShown: dialogModel !== null && dialogModel.errorNote.length > 0

    function show(model) {
        if (!model || model.closed || visible)
            return
        dialogModel = model
        open()
    }

    objectName: "updateDialog"
    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: parent ? Math.min(parent.width - 32, 440) : 0
    height: parent ? Math.min(parent.height - 32, implicitHeight) : 0
    padding: 0
    modal: true
    dim: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    background: null

    Overlay.modal: Rectangle { color: Theme.scrim }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Motion.modal; easing.type: Easing.OutCubic }
    }
    // Closing is immediate: the model goes as soon as it is closed.

    onOpened: downloadButton.forceActiveFocus(Qt.OtherFocusReason)
    onAboutToHide: if (dialogModel && !dialogModel.closed) dialogModel.close()
    onClosed: dialogModel = null
    // A dialog still open when its screen goes: the check waiting on it ends.
    Component.onDestruction: if (dialogModel && !dialogModel.closed) dialogModel.close()

    Connections {
        target: UpdateCheck
        function onDialogRequested(model) { dialog.show(model) }
    }
    Connections {
        target: dialog.dialogModel
        function onFinished() { dialog.close() }
    }

    contentItem: Item {
        implicitWidth: column.implicitWidth + 2 * column.anchors.margins
        implicitHeight: column.implicitHeight + 2 * column.anchors.margins

        Accessible.role: Accessible.Dialog
        Accessible.name: title.text

        ShadowFrame {
            anchors.fill: parent
            shadow: V6Shadow.soft
            radius: card.radius
        }

        Rectangle {
            id: card
            anchors.fill: parent
            radius: 24
            color: Theme.surface
            border.width: 1
            border.color: Theme.outline
        }

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 20
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                spacing: 12

                Rectangle {
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: Theme.brandSoft

                    Icon {
                        anchors.centerIn: parent
                        name: "download"
                        color: Theme.brandText
                        size: 20
                    }
                }

                TovText {
                    id: title
                    objectName: "updateTitle"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    textStyle: V6Type.title
                    text: dialog.dialogModel ? dialog.dialogModel.title : ""
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }

                IconButton {
                    id: closeButton
                    objectName: "updateCloseButton"
                    Layout.alignment: Qt.AlignVCenter
                    iconName: "x"
                    iconColor: AuthType.actionIcon
                    Accessible.name: qsTr("Đóng")
                    background: Rectangle {
                        radius: width / 2
                        color: closeButton.down || closeButton.hovered ? Theme.pressOverlay : Theme.background
                        border.width: closeButton.visualFocus ? 2 : 1
                        border.color: closeButton.visualFocus ? Theme.focusRing : Theme.outline
                    }
                    onClicked: dialog.close()
                }
            }

            // The new version.
            Rectangle {
                objectName: "updateVersionBox"
                Layout.fillWidth: true
                implicitHeight: versionColumn.implicitHeight + 28
                radius: 14
                color: Theme.background
                border.width: 1
                border.color: Theme.outline

                ColumnLayout {
                    id: versionColumn
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 4

                    TovText {
                        objectName: "updateVersionLine"
                        Layout.fillWidth: true
                        textStyle: V6Type.bodyStrong
                        text: dialog.dialogModel ? dialog.dialogModel.versionLine : ""
                        wrapMode: Text.Wrap
                    }
                    TovText {
                        objectName: "updateHint"
                        Layout.fillWidth: true
                        textStyle: V6Type.sub
                        text: dialog.dialogModel ? dialog.dialogModel.hint : ""
                        wrapMode: Text.Wrap
                    }
                }
            }

            // The download status.
            Rectangle {
                objectName: "updateStatusBox"
                Layout.fillWidth: true
                implicitHeight: statusColumn.implicitHeight + 28
                radius: 14
                color: Theme.background
                border.width: 1
                border.color: Theme.outline

                ColumnLayout {
                    id: statusColumn
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 8

                    TovText {
                        objectName: "updateState"
                        Layout.fillWidth: true
                        textStyle: V6Type.bodyStrong
                        text: dialog.dialogModel ? dialog.dialogModel.downloadState : ""
                    }

                    Rectangle {
                        objectName: "updateProgressTrack"
                        Layout.fillWidth: true
                        implicitHeight: 6
                        radius: 3
                        color: Theme.outline

                        Rectangle {
                            objectName: "updateProgressFill"
                            height: parent.height
                            radius: parent.radius
                            width: parent.width * (dialog.dialogModel ? Math.max(0, Math.min(1, dialog.dialogModel.progress)) : 0)
                            color: Theme.brand
                            visible: width > 0
                        }

                        Accessible.role: Accessible.ProgressBar
                        Accessible.name: downloaded.text
                    }

                    TovText {
                        id: downloaded
                        objectName: "updateDownloaded"
                        Layout.fillWidth: true
                        textStyle: V6Type.sub
                        text: dialog.dialogModel ? dialog.dialogModel.downloadedText : ""
                    }

                    TovText {
                        objectName: "updateNote"
                        Layout.fillWidth: true
                        Layout.topMargin: 2
                        visible: dialog.noteShown
                        textStyle: V6Type.sub
                        color: Theme.error
                        text: dialog.dialogModel ? dialog.dialogModel.errorNote : ""
                        wrapMode: Text.Wrap
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: text
                    }

                    TextButton {
                        objectName: "updateRetryButton"
                        Layout.alignment: Qt.AlignLeft
                        Layout.leftMargin: -10
                        visible: dialog.dialogModel !== null && dialog.dialogModel.canRetry
                        text: qsTr("Thử lại")
                        onClicked: dialog.dialogModel.retry()
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 12

                OutlineButton {
                    objectName: "updateDismissButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: qsTr("Đóng")
                    onClicked: dialog.close()
                }
                PrimaryButton {
                    id: downloadButton
                    objectName: "updateDownloadButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    text: qsTr("Tải APK")
                    onClicked: dialog.dialogModel.download()
                }
            }
        }
    }
}
