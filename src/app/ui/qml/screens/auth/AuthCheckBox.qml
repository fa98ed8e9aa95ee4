import QtQuick
import QtQuick.Controls
import Tovana

// A check box with a sentence after it that ends in link-coloured words
// (`text` then `linkText`, both the screen's own texts: they are drawn as
// styled text). The whole row toggles the box; Space toggles it from the
// keyboard.
CheckBox {
    id: box

    property string linkText: ""

    objectName: "authCheckBox"
    padding: 2
    spacing: 10
    focusPolicy: Qt.StrongFocus
    Accessible.name: text + linkText

    indicator: Rectangle {
        x: box.leftPadding
        y: box.topPadding + Math.round((box.availableHeight - height) / 2)
        implicitWidth: 22
        implicitHeight: 22
        radius: 6
        color: box.checked ? Theme.brand : Theme.surface
        border.width: box.checked ? 0 : 2
        border.color: Theme.textSecondary
        Behavior on color { ColorAnimation { duration: Motion.selection } }

        Icon {
            anchors.centerIn: parent
            visible: box.checked
            name: "check"
            color: Theme.onBrand
            size: 16
            strokeWidth: 3
        }
    }

    // Our own two texts; the link part in the link colour and weight, kept on one line.
    contentItem: TovText {
        leftPadding: box.indicator.width + box.spacing
        verticalAlignment: Text.AlignVCenter
        textStyle: AuthType.sub
        color: Theme.text
        wrapMode: Text.Wrap
        textFormat: Text.StyledText
        text: box.text + "<font color=\"" + AuthType.link.color + "\"><b>" + box.linkText.replace(/ /g, "&nbsp;") + "</b></font>"
    }

    background: Item {
        FocusRing {
            target: box
            targetRadius: 8
        }
    }
}
