/*
 * Serves the compiled-in messages for the current locale. Each row of the message table holds a
 * key name and its English, Vietnamese and Chinese texts. The column for a catalogue is chosen by
 * its position in kCatalogues. S::load canonicalizes a locale name and records which catalogue it
 * resolves to in a process-wide Lookup, then makes that name current. S::message reads the current
 * name's catalogue, falling back to English when there is no entry or no text.
 */
#include "frame/s.h"

#include <QHash>
#include <QRegularExpression>

#include <array>

namespace tovana {

namespace {

struct Row {
    const char *name;
    const char *en;
    const char *vi;
    const char *zh;
};

// Expanded from the same table as S::Key and in the same order, so the row at index i belongs to
// the key whose value is i; keyOf, catalogueText and message all rely on that.
constexpr Row kRows[] = {
#define TOVANA_S_ROW(key, en, vi, zh) {#key, en, vi, zh},
    TOVANA_MESSAGE_TABLE(TOVANA_S_ROW)
#undef TOVANA_S_ROW
};

// Positions must match rowText: 0 selects the en column, 1 the vi column, any other index the zh
// column.
constexpr std::array<const char *, 3> kCatalogues = {"en", "vi", "zh_CN"};

const char *rowText(const Row &row, int catalogue)
{
    switch (catalogue) {
    case 0:
        return row.en;
    case 1:
        return row.vi;
    default:
        return row.zh;
    }
}

// Returns -1 unless the name equals one of kCatalogues exactly; the comparison is case-sensitive,
// so callers pass canonical names.
int catalogueIndex(const QString &name)
{
    for (int i = 0; i < int(kCatalogues.size()); ++i) {
        if (name == QLatin1String(kCatalogues[i]))
            return i;
    }
    return -1;
}

// The process-wide message lookup: which catalogue each loaded locale uses,
// and the locale messages are read for.
struct Lookup {
    // Maps a canonical locale name to its catalogue index; a name that resolves to no catalogue is
    // never inserted.
    QHash<QString, int> installed;
    QString current;
    // Set by any load, even one whose locale has no catalogue.
    bool loaded = false;
};

Lookup &lookup()
{
    static Lookup instance;
    return instance;
}

}

QString S::localeNameOf(const QLocale &locale)
{
    // Example: Vietnamese in Viet Nam gives "vi" and "VN", joined as "vi_VN"; AnyTerritory leaves
    // the country empty, giving "vi".
    const QString language = QLocale::languageToCode(locale.language());
    const QString country = locale.territory() == QLocale::AnyTerritory
        ? QString()
        : QLocale::territoryToCode(locale.territory());
    return country.isEmpty() ? language : language + QLatin1Char('_') + country;
}

QString S::canonicalName(const QString &localeName)
{
    const QString trimmed = localeName.trimmed();
    // Only the first '-' or '_' splits the name; for example, "en-us" becomes "en_US", and "vi_"
    // has an empty country, so it becomes "vi".
    const qsizetype cut = trimmed.indexOf(QRegularExpression(QStringLiteral("[-_]")));
    if (cut < 0)
        return trimmed.toLower();
    const QString language = trimmed.left(cut).toLower();
    const QString country = trimmed.mid(cut + 1).toUpper();
    return country.isEmpty() ? language : language + QLatin1Char('_') + country;
}

std::optional<QString> S::resolve(const QString &canonical)
{
    if (catalogueIndex(canonical) >= 0)
        return canonical;
    // Example: "vi_VN" is not a catalogue, but "vi" is. "zh_TW" gets none, because neither "zh_TW"
    // nor "zh" is in kCatalogues.
    const QString language = canonical.section(QLatin1Char('_'), 0, 0);
    if (catalogueIndex(language) >= 0)
        return language;
    return std::nullopt;
}

QCoro::Task<S> S::load(const QLocale &locale)
{
    return load(localeNameOf(locale));
}

QCoro::Task<S> S::load(const QString &localeName)
{
    const QString name = canonicalName(localeName);
    Lookup &state = lookup();
    // The current name is set even when nothing resolves, so message then answers in English for
    // that locale.
    if (const auto catalogue = resolve(name))
        state.installed.insert(name, catalogueIndex(*catalogue));
    state.current = name;
    state.loaded = true;
    co_return S();
}

std::optional<S> S::maybeOf()
{
    if (!lookup().loaded)
        return std::nullopt;
    return S();
}

QString S::currentLocale()
{
    return lookup().current;
}

QStringList S::catalogueNames()
{
    QStringList names;
    for (const char *name : kCatalogues)
        names << QString::fromLatin1(name);
    return names;
}

QStringList S::keys()
{
    QStringList names;
    for (const Row &row : kRows)
        names << QString::fromLatin1(row.name);
    return names;
}

std::optional<S::Key> S::keyOf(const QString &name)
{
    for (size_t i = 0; i < std::size(kRows); ++i) {
        if (name == QLatin1String(kRows[i].name))
            return static_cast<Key>(i);
    }
    return std::nullopt;
}

std::optional<QString> S::catalogueText(const QString &catalogue, Key key)
{
    const int index = catalogueIndex(catalogue);
    if (index < 0)
        return std::nullopt;
    // The key's enum value is the row index.
    const char *text = rowText(kRows[static_cast<size_t>(key)], index);
    // A column may hold no text for a row; that gives none rather than an empty string.
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text);
}

QString S::englishDefault(Key key)
{
    return QString::fromUtf8(kRows[static_cast<size_t>(key)].en);
}

QString S::message(Key key)
{
    const Lookup &state = lookup();
    // A missing entry means either no load yet or a current locale without a catalogue; both fall
    // through to English, as does a null text.
    const auto found = state.installed.constFind(state.current);
    if (found != state.installed.constEnd()) {
        if (const char *text = rowText(kRows[static_cast<size_t>(key)], *found))
            return QString::fromUtf8(text);
    }
    return englishDefault(key);
}

}
