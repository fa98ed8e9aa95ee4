import QtQuick
import Tovana

// The brand logo in one of four arrangements (`kind`):
//   TovLogo.Tile        the mark on a square plate, size × size
//   TovLogo.Bare        the mark alone, size × size
//   TovLogo.Horizontal  the horizontal logo, logoHeight high and 32/7 of it wide
//   TovLogo.Stacked     the stacked logo, logoWidth × logoWidth
// The artwork follows the theme (colour on light pages, white or the navy
// plate variant on dark ones).
Item {
    id: logo

    enum Kind { Tile, Bare, Horizontal, Stacked }

    property int kind: TovLogo.Tile
    property real size: 48
    // Corner radius of the tile's plate; negative: 28 % of the size.
    property real radius: -1
    property real logoHeight: 28
    property real logoWidth: 120

    readonly property real logoSide: kind === TovLogo.Horizontal ? logoHeight
                                   : kind === TovLogo.Stacked ? logoWidth : size

    objectName: "logo"
    implicitWidth: kind === TovLogo.Horizontal ? Math.round(logoHeight * 32 / 7) : logoSide
    implicitHeight: logoSide
    width: implicitWidth
    height: implicitHeight

    Accessible.role: Accessible.Graphic
    Accessible.name: "Tovana"

    readonly property string artwork: {
        const dark = Theme.dark
        switch (kind) {
        case TovLogo.Tile: return dark ? "tovana-mark-onnavy" : "tovana-mark-color"
        case TovLogo.Bare: return dark ? "tovana-mark-white" : "tovana-mark-color"
        case TovLogo.Horizontal: return dark ? "tovana-logo-horizontal-white" : "tovana-logo-horizontal-color"
        default: return dark ? "tovana-logo-stacked-white" : "tovana-logo-stacked-color"
        }
    }

    ShadowFrame {
        anchors.fill: plate
        visible: plate.visible
        shadow: V6Shadow.card
        radius: plate.radius
    }

    Rectangle {
        id: plate
        objectName: "logoPlate"
        anchors.fill: parent
        visible: logo.kind === TovLogo.Tile
        radius: logo.radius >= 0 ? logo.radius : logo.size * 0.28
        color: Theme.logoPlate
        // The dark plate has the page's own colour: a faint edge sets it apart.
        border.width: Theme.dark ? 1 : 0
        border.color: Theme.outline
    }

    Image {
        id: image
        objectName: "logoImage"
        anchors.fill: parent
        anchors.margins: logo.kind === TovLogo.Tile ? Math.round(logo.size * 0.12) : 0
        source: Assets.brand(logo.artwork)
        sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: false
        asynchronous: false
    }
}
