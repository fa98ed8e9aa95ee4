import QtQuick
import Tovana

PlaceholderPage {
    heading: "Chọn ngôn ngữ"
}
