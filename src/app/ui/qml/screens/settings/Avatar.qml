import QtQuick
import Tovana

// A circle holding the account's initials, or a person icon when there are none.
Rectangle {
    id: avatar

    property string initials: ""
    property real size: 52

    objectName: "avatar"
    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: Theme.brand

    Accessible.role: Accessible.Graphic
    Accessible.name: initials

    TovText {
        objectName: "avatarInitials"
        anchors.centerIn: parent
        visible: avatar.initials.length > 0
        textStyle: V6Type.cardTitle
        color: Theme.onBrand
        text: avatar.initials
    }

    Icon {
        objectName: "avatarIcon"
        anchors.centerIn: parent
        visible: avatar.initials.length === 0
        name: "user"
        color: Theme.onBrand
        size: Math.round(avatar.size * 0.46)
    }
}
