import QtQuick
import Tovana

// The main action of a screen: filled in the brand colour, 52 high.
BaseButton {
    objectName: "primaryButton"
    fill: Theme.brand
    labelColor: Theme.onBrand
    textStyle: V6Type.action
    implicitHeight: 52
}
