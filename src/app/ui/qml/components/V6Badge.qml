import QtQuick
import Tovana

// A small pill showing its label in upper case, in one of three styles:
//   V6Badge.Solid    brand fill, white text
//   V6Badge.Outline  brand border, brand (light) or accent (dark) text
//   V6Badge.Soft     faint brand fill, text as for Outline
Rectangle {
    id: badge

    enum Style { Solid, Outline, Soft }

    property string label: ""
    property int badgeStyle: V6Badge.Solid

    objectName: "badge"
    implicitWidth: text.implicitWidth + 20
    // Capitals with stacked Vietnamese marks need room above them.
    implicitHeight: text.implicitHeight + 10
    radius: height / 2
    color: badgeStyle === V6Badge.Solid ? Theme.brand
         : badgeStyle === V6Badge.Soft ? Theme.brandSoft : "transparent"
    border.width: badgeStyle === V6Badge.Outline ? 1 : 0
    border.color: Theme.brand

    Accessible.role: Accessible.StaticText
    Accessible.name: label

    TovText {
        id: text
        objectName: "badgeText"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 1
        textStyle: V6Type.statLabel
        color: badge.badgeStyle === V6Badge.Solid ? Theme.onBrand : Theme.brandText
        text: badge.label.toLocaleUpperCase()
        maximumLineCount: 1
    }
}
