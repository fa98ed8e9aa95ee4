import QtQuick
import Tovana

// Text in one of the named styles (V6Type, AuthType): font, colour and line
// height come from the style. Plain text unless the caller says otherwise.
Text {
    property TextStyle textStyle: V6Type.body

    font: textStyle.font
    color: textStyle.color
    lineHeightMode: Text.ProportionalHeight
    lineHeight: textStyle.lineHeight
    textFormat: Text.PlainText
}
