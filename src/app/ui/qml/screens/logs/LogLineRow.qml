import QtQuick
import Tovana

// One line of the log screen, one text line high: a level mark, the time and
// the line (cut with an ellipsis; the whole line is in copied diagnostics).
Item {
    id: row

    required property int index
    required property string text
    required property string time
    required property string levelName
    required property bool core

    objectName: "logLine_" + index
    Accessible.role: Accessible.ListItem
    Accessible.name: row.time + " " + row.text

    Rectangle {
        id: mark
        objectName: "levelMark"
        width: 3
        height: parent.height - 6
        anchors.verticalCenter: parent.verticalCenter
        radius: 1.5
        color: row.levelName === "error" ? Theme.error
             : row.levelName === "warning" ? Theme.warning : "transparent"
    }

    TovText {
        id: timeText
        anchors.left: mark.right
        anchors.leftMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        text: row.time
        textStyle: V6Type.log
        color: Theme.textSecondary
    }

    TovText {
        objectName: "lineText"
        anchors.left: timeText.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: row.text
        textStyle: V6Type.log
        color: row.levelName === "error" ? Theme.error : (row.core ? Theme.textSecondary : Theme.text)
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
