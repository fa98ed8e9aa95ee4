#pragma once

#include "frame/messagetable.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

namespace tovana {

// The message catalogue. Catalogues "en", "vi" and "zh_CN" are compiled in;
// S::load installs one for a locale and makes that locale current for the
// whole process. Every accessor answers from the current locale's catalogue
// and falls back to its English text.
class S {
public:
    enum class Key {
#define TOVANA_S_ENUM(key, en, vi, zh) key,
        TOVANA_MESSAGE_TABLE(TOVANA_S_ENUM)
#undef TOVANA_S_ENUM
    };

    // Installs the catalogue of `locale` and makes it the current message locale.
    static QCoro::Task<S> load(const QLocale &locale);
    // The same for a locale name such as "vi_VN", "en-us" or "zh".
    static QCoro::Task<S> load(const QString &localeName);
    // The catalogue accessor; answers English until a catalogue was loaded.
    static S of() { return S(); }
    // None while no locale has been loaded yet.
    static std::optional<S> maybeOf();

    // "vi_VN" for Vietnamese (Viet Nam); the language alone without a country.
    static QString localeNameOf(const QLocale &locale);
    // Lower-case language, upper-case country, "_" between them.
    static QString canonicalName(const QString &localeName);
    // The catalogue a canonical locale name uses: the name itself, else its
    // language part; none when neither exists.
    static std::optional<QString> resolve(const QString &canonicalName);
    // The current message locale name, empty before the first load.
    static QString currentLocale();

    static QStringList catalogueNames();
    static QStringList keys();
    static std::optional<Key> keyOf(const QString &name);
    // The text a catalogue holds for a key, if it has one.
    static std::optional<QString> catalogueText(const QString &catalogue, Key key);

    // The message of `key` in the current locale, else its English text.
    static QString message(Key key);
    static QString englishDefault(Key key);

#define TOVANA_S_ACCESSOR(key, en, vi, zh) QString key() const { return message(Key::key); }
    TOVANA_MESSAGE_TABLE(TOVANA_S_ACCESSOR)
#undef TOVANA_S_ACCESSOR
};

}
