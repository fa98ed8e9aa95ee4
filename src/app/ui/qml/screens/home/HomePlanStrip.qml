import QtQuick
import QtQuick.Layouts
import Tovana

// The plan card of the home screen, shown when the plan ran out of time or
// traffic: the expiry, the traffic used of the allowance with its share, a
// bar of that share (not for an unlimited plan) and the warning row.
TovCard {
    id: strip

    property string expiryText: ""
    property string usageText: ""
    property bool showBar: true
    property real fraction: 0
    property int tone: HomeViewModel.Success
    property string warningText: ""

    readonly property color toneColor: tone === HomeViewModel.Brand ? Theme.brand
                                     : tone === HomeViewModel.Warning ? Theme.warning : Theme.success

    padding: 14
    spacing: 10
    accessibleName: expiryText + ", " + usageText + ". " + warningText

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Icon {
            objectName: "planIcon"
            Layout.alignment: Qt.AlignVCenter
            name: "gauge"
            color: Theme.brandText
            size: 18
        }

        TovText {
            objectName: "planExpiry"
            Layout.alignment: Qt.AlignVCenter
            textStyle: V6Type.bodyStrong
            text: strip.expiryText
            maximumLineCount: 1
        }

        TovText {
            objectName: "planUsage"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            Layout.leftMargin: 8
            textStyle: V6Type.ping
            color: Theme.text
            text: strip.usageText
            horizontalAlignment: Text.AlignRight
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.round(V6Type.ping.font.pixelSize * 0.7)
            maximumLineCount: 1
        }
    }

    Rectangle {
        objectName: "planBar"
        Layout.fillWidth: true
        visible: strip.showBar
        implicitHeight: 6
        radius: 3
        color: Theme.outlineFaint

        Rectangle {
            objectName: "planBarFill"
            width: Math.round(parent.width * Math.max(0, Math.min(1, strip.fraction)))
            height: parent.height
            radius: parent.radius
            color: strip.toneColor
            visible: width > 0
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        visible: strip.warningText.length > 0

        Icon {
            Layout.alignment: Qt.AlignVCenter
            name: "circle-alert"
            color: Theme.brandText
            size: 16
        }

        TovText {
            objectName: "planWarning"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            textStyle: V6Type.sub
            color: Theme.brandText
            text: strip.warningText
            wrapMode: Text.Wrap
        }
    }
}
