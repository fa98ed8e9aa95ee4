import QtQuick
import Tovana

// The web page screen; for now it names the page it was asked to show.
PlaceholderPage {
    heading: model ? model.subtitleName : ""
    note: model ? model.url : ""
}
