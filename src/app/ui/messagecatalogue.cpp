/*
 * Builds the QML view of the message catalogue, where each key of S's table and of the added
 * messages is a property holding the current language's text. load switches language through the
 * localisation delegate when it supports the locale, and then refresh rewrites the properties. The
 * added messages choose their catalogue from S's current locale and fall back to English.
 */
#include "ui/messagecatalogue.h"

#include "frame/s.h"

namespace tovana {

MessageCatalogue::MessageCatalogue(QObject *parent)
    : QQmlPropertyMap(this, parent)
{
    // Filled at construction, so QML sees every key before any load.
    refresh();
}

QCoro::Task<void> MessageCatalogue::load(QLocale locale)
{
    if (m_delegate.isSupported(locale))
        co_await m_delegate.load(locale);
    refresh();
}

void MessageCatalogue::refresh()
{
    for (const QString &name : S::keys()) {
        const QString text = S::message(*S::keyOf(name));
        if (value(name).toString() != text)
            insert(name, text);
    }
    const QStringList added = AddedMessages::keys();
    // Index i is the Key value because keys() and the enum are expanded from the same macro list
    // in the same order.
    for (qsizetype i = 0; i < added.size(); ++i) {
        const QString text = AddedMessages::message(AddedMessages::Key(i));
        if (value(added.at(i)).toString() != text)
            insert(added.at(i), text);
    }
}

QString AddedMessages::text(Key key, const QString &catalogue)
{
    switch (key) {
#define TOVANA_ADDED_CASE(k, en, vi, zh) \
    case Key::k: \
        if (catalogue == QLatin1String("vi")) \
            return QStringLiteral(vi); \
        if (catalogue == QLatin1String("zh_CN")) \
            return QStringLiteral(zh); \
        return QStringLiteral(en);
        TOVANA_ADDED_MESSAGES(TOVANA_ADDED_CASE)
#undef TOVANA_ADDED_CASE
    }
    return {};
}

QString AddedMessages::message(Key key)
{
    const QString current = S::currentLocale();
    // An empty locale goes straight to English; otherwise the canonical name is resolved to an
    // installed catalogue, and English is used when there is none.
    const std::optional<QString> catalogue = current.isEmpty() ? std::nullopt : S::resolve(S::canonicalName(current));
    return text(key, catalogue.value_or(QStringLiteral("en")));
}

QStringList AddedMessages::keys()
{
    return {
#define TOVANA_ADDED_NAME(key, en, vi, zh) QStringLiteral(#key),
        TOVANA_ADDED_MESSAGES(TOVANA_ADDED_NAME)
#undef TOVANA_ADDED_NAME
    };
}

}
