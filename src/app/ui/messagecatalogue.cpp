#include "ui/messagecatalogue.h"

#include "frame/s.h"

namespace tovana {

MessageCatalogue::MessageCatalogue(QObject *parent)
    : QQmlPropertyMap(this, parent)
{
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
}

}
