import QtQuick
import Tovana

// A compact text action (brand in light, accent in dark), as in a card or a
// sheet's header.
BaseButton {
    objectName: "textButton"
    labelColor: Theme.brandText
    textStyle: V6Type.bodyStrong
    radius: 10
    padding: 6
    horizontalPadding: 10
    implicitHeight: 36
}
