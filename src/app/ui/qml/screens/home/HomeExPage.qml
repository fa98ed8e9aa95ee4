import QtQuick
import Tovana

PlaceholderPage {
    heading: "Trang chủ"
}
