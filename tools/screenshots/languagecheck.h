#pragma once

#include <QString>
#include <QStringList>

class QQuickWindow;

namespace tovana::screenshots {

// Whether a screen shown in one language holds text of another: Vietnamese
// letters in English or Chinese, Chinese characters in Vietnamese or
// English, English words in Chinese. Names that stay as they are (the
// product, protocols, modes, units, the languages' own names) and the
// sample data of the scenes (servers, places, plans, addresses) are kept
// in one list, kAllowedWords.
namespace LanguageCheck {

// The words of `text` that do not belong in `language` ("vi", "en", "zh").
QStringList strayWords(const QString &text, const QString &language);

// Every shown text of the window (visible text items and the accessible
// names of visible items) holding stray words, as "text  [words]".
QStringList strayTexts(QQuickWindow *window, const QString &language);

// Every visible item a user can act on (a button, switch, field, check box,
// slider, tab, list entry...) that gives assistive technology no name, as
// "role objectName".
QStringList unnamedControls(QQuickWindow *window);

// The controls that take the keyboard and that Tab never reaches, walking
// the focus chain from the current focus (three times the controls' count of
// presses). While a sheet or dialog is open only its controls count; an
// entry of a list counts as reached with its list (arrows move within it).
// Moves the focus.
QStringList controlsOffTheTabChain(QQuickWindow *window);

}

}
