#pragma once

#include <QString>

namespace tovana {

// The screens' texts in the chosen language: Qt's translations of the
// program (compiled from translations/*.ts into :/i18n/), installed for the
// whole process. Vietnamese is the language the texts are written in; its
// file holds only the texts written in English that Vietnamese users read
// in Vietnamese (the menu bar).
namespace UiLanguage {

// The file name's language for a locale name ("vi", "en_US", "zh_CN"...):
// "vi", "en" or "zh_CN"; empty for a language the program has no file for.
QString fileLanguage(const QString &localeName);

// Replaces the installed translations with those of `localeName`; without
// a file for it, none stay installed (the texts show as written). True when
// translations of that language are now installed.
bool apply(const QString &localeName);

// The file language of what apply() installed last (empty: none).
QString current();

}

}
