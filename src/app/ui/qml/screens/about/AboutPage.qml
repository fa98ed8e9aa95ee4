import QtQuick
import Tovana

PlaceholderPage {
    heading: "Giới thiệu"
}
