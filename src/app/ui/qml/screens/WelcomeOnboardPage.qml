import QtQuick
import Tovana

PlaceholderPage {
    heading: "Chào mừng"
}
