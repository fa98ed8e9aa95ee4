#pragma once

#include <QStringList>

namespace tovana {

// The typefaces bundled under :/tovana/fonts/ (Be Vietnam Pro for the text,
// IBM Plex Mono for codes and numbers).
class FontLoader {
public:
    // Registers every bundled .ttf with the application's font database, the
    // first time only, and returns the families they bring ("Be Vietnam Pro",
    // "IBM Plex Mono"). Needs a QGuiApplication; no QML engine.
    static QStringList loadBundledFonts();
};

}
