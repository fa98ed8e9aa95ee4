import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    width: 420
    height: 760
    visible: true
    title: "Tovana"
}
