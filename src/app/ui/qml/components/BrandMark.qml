import QtQuick
import Tovana

// The product's mark, in colour on light pages and in white on dark ones.
Image {
    property int size: 96
    width: size
    height: size
    sourceSize.width: size * 2
    sourceSize.height: size * 2
    fillMode: Image.PreserveAspectFit
    smooth: true
    source: AppModel.darkMode ? "qrc:/qt/qml/Tovana/assets/brand/tovana-mark-white.svg"
                              : "qrc:/qt/qml/Tovana/assets/brand/tovana-mark-color.svg"
}
