import QtQuick
import Tovana

// One entry of the server list: flag, name (and, for a balancing profile, its
// description), a small tag, in server mode the latency text and indicator,
// and for the chosen entry a check mark, a brand border and a tint. The height
// is fixed per mode so that the list can place thousands of them cheaply.
Item {
    id: tile

    required property int index
    required property string name
    required property string info
    required property string flag
    required property string tag
    required property int sourceIndex
    required property bool selected
    required property int latencyState
    required property string latencyText
    required property color latencyColor

    property bool balancing: false
    // Drawn with the keyboard focus ring (the list's current entry while the list has focus).
    property bool focusShown: false
    // Between being taken out of view and shown for another entry: no animation.
    property bool recycling: false

    // The pointer holds the tile down.
    readonly property alias pressed: mouse.pressed

    signal activated()

    objectName: "serverTile_" + sourceIndex
    implicitHeight: balancing ? 112 : 72

    Accessible.role: Accessible.Button
    Accessible.name: [name, tag, latencyText].filter(text => text.length > 0).join(", ")
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: activated()

    ListView.onPooled: recycling = true
    ListView.onReused: recycling = false

    Rectangle {
        id: face
        anchors.fill: parent
        radius: 16
        color: tile.selected ? Theme.selectedTint : Theme.surface
        border.width: tile.selected ? 2 : 1
        border.color: tile.selected ? Theme.brand : Theme.outline
        Behavior on color { enabled: !tile.recycling; ColorAnimation { duration: Motion.selection } }
        Behavior on border.color { enabled: !tile.recycling; ColorAnimation { duration: Motion.selection } }
    }

    Image {
        id: flagImage
        objectName: "serverFlag"
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        source: Assets.roundFlag(tile.flag)
        sourceSize.width: Math.ceil(40 * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(40 * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectFit
        smooth: true
    }

    // The check mark of the chosen entry, on the flag's lower right.
    Rectangle {
        objectName: "selectedMark"
        x: flagImage.x + flagImage.width - 14
        y: flagImage.y + flagImage.height - 14
        width: 18
        height: 18
        radius: 9
        color: Theme.brand
        border.width: 2
        border.color: tile.selected ? Theme.selectedTint : Theme.surface
        visible: opacity > 0
        opacity: tile.selected ? 1 : 0
        scale: tile.selected ? 1 : 0.6
        Behavior on opacity { enabled: !tile.recycling; NumberAnimation { duration: Motion.selection } }
        Behavior on scale { enabled: !tile.recycling; NumberAnimation { duration: Motion.selection } }

        Icon {
            anchors.centerIn: parent
            name: "check"
            color: Theme.onBrand
            size: 11
            strokeWidth: 3
        }
    }

    Column {
        id: texts
        anchors.left: flagImage.right
        anchors.leftMargin: 12
        anchors.right: trailing.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4

        TovText {
            objectName: "serverName"
            width: parent.width
            text: tile.name
            textStyle: V6Type.bodyStrong
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        TovText {
            objectName: "serverInfo"
            width: parent.width
            visible: tile.balancing && text.length > 0
            text: tile.info
            textStyle: V6Type.sub
            wrapMode: Text.Wrap
            elide: Text.ElideRight
            maximumLineCount: 2
        }

        V6Badge {
            objectName: "serverTag"
            visible: tile.tag.length > 0
            label: tile.tag
            badgeStyle: V6Badge.Soft
        }
    }

    Row {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        TovText {
            objectName: "latencyText"
            anchors.verticalCenter: parent.verticalCenter
            visible: !tile.balancing && text.length > 0
            text: tile.latencyText
            textStyle: V6Type.ping
        }

        LatencyIndicator {
            objectName: "latencyIndicator"
            anchors.verticalCenter: parent.verticalCenter
            visible: !tile.balancing
            latencyState: tile.latencyState
            dotColor: tile.latencyColor
            active: tile.visible && !tile.recycling
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: face.radius
        color: Theme.pressOverlay
        opacity: mouse.pressed ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: Motion.press } }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: tile.activated()
    }

    FocusRing {
        objectName: "tileFocusRing"
        target: tile
        targetRadius: face.radius
        visible: tile.focusShown
    }
}
