import QtQuick
import QtQuick.Layouts
import Tovana

// A section title above a settings card, in upper case.
TovText {
    property string label: ""

    Layout.fillWidth: true
    Layout.leftMargin: 4
    textStyle: V6Type.section
    text: label.toLocaleUpperCase()
    elide: Text.ElideRight
    maximumLineCount: 1
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
