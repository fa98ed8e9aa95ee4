import QtQuick
import Tovana

PlaceholderPage {
    heading: "Cài đặt"
}
