import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tovana

// The content of a bottom sheet: a grab handle; a header with the title, the
// optional subtitle and a "Đóng" text button on the right (closeRequested());
// the body (its default children), in a vertical scroller when `scrollable`;
// the optional footer. It is never taller than `maximumHeight`.
Rectangle {
    id: sheet

    property string title: ""
    property string subtitle: ""
    property bool scrollable: false
    property string closeText: qsTr("Đóng")
    property real maximumHeight: Number.POSITIVE_INFINITY
    property real padding: 20
    default property alias body: bodyColumn.data
    property alias footer: footerColumn.data
    property alias bodySpacing: bodyColumn.spacing

    signal closeRequested()

    objectName: "sheet"
    color: Theme.surface
    radius: 20
    implicitWidth: 400
    implicitHeight: Math.min(maximumHeight, layout.implicitHeight)

    // Square lower corners: the sheet sits on the window's bottom edge.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: sheet.radius
        color: sheet.color
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        spacing: 0

        Rectangle {
            objectName: "sheetHandle"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            implicitWidth: 40
            implicitHeight: 4
            radius: 2
            color: Theme.outline
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: sheet.padding
            Layout.rightMargin: sheet.padding - 10
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            spacing: 12

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4

                TovText {
                    id: titleText
                    objectName: "sheetTitle"
                    Layout.fillWidth: true
                    textStyle: V6Type.cardTitle
                    text: sheet.title
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                TovText {
                    objectName: "sheetSubtitle"
                    Layout.fillWidth: true
                    visible: text.length > 0
                    textStyle: V6Type.sub
                    text: sheet.subtitle
                    wrapMode: Text.Wrap
                }
            }

            TextButton {
                id: closeButton
                objectName: "sheetCloseButton"
                Layout.alignment: Qt.AlignTop
                // Centred on the title's first line.
                Layout.topMargin: Math.round((titleText.font.pixelSize * 1.3 - closeButton.implicitHeight) / 2)
                text: sheet.closeText
                onClicked: sheet.closeRequested()
            }
        }

        Flickable {
            id: bodyScroller
            objectName: "sheetBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: bodyColumn.implicitHeight
            implicitHeight: bodyColumn.implicitHeight
            contentWidth: width
            contentHeight: bodyColumn.implicitHeight
            interactive: sheet.scrollable && contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ScrollBar.vertical: ScrollBar {
                policy: sheet.scrollable && bodyScroller.contentHeight > bodyScroller.height
                        ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            }

            ColumnLayout {
                id: bodyColumn
                x: sheet.padding
                width: bodyScroller.width - 2 * sheet.padding
                spacing: 12
            }
        }

        ColumnLayout {
            id: footerColumn
            objectName: "sheetFooter"
            Layout.fillWidth: true
            Layout.leftMargin: sheet.padding
            Layout.rightMargin: sheet.padding
            Layout.topMargin: visible ? 12 : 0
            Layout.bottomMargin: sheet.padding
            visible: children.length > 0
            spacing: 10
        }

        // Bottom margin when there is no footer.
        Item {
            visible: !footerColumn.visible
            implicitHeight: sheet.padding
        }
    }

    // Keys in the body scroll it.
    Keys.enabled: scrollable
    Keys.onPressed: event => {
        const step = event.key === Qt.Key_Up ? -48 : event.key === Qt.Key_Down ? 48
                   : event.key === Qt.Key_PageUp ? -bodyScroller.height
                   : event.key === Qt.Key_PageDown ? bodyScroller.height : 0
        if (step === 0)
            return
        const bottom = Math.max(0, bodyScroller.contentHeight - bodyScroller.height)
        bodyScroller.contentY = Math.max(0, Math.min(bottom, bodyScroller.contentY + step))
        event.accepted = true
    }
}
