import QtQuick
import Tovana

// A secondary action: outlined in the brand colour, 52 high.
BaseButton {
    objectName: "outlineButton"
    borderWidth: 1.5
    borderColor: Theme.brandText
    labelColor: Theme.brandText
    textStyle: V6Type.action
    implicitHeight: 52
}
