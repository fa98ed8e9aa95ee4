import QtQuick
import Tovana

PlaceholderPage {
    heading: "Đăng nhập"
}
