#include "storage/qsettingspreferencebackend.h"

#include "storage/storagelog.h"

#include <QCoreApplication>

namespace tovana {

QSettingsPreferenceBackend::QSettingsPreferenceBackend()
{
    m_settings = open();
    reload();
}

QSettingsPreferenceBackend::QSettingsPreferenceBackend(QString iniPath)
    : m_iniPath(std::move(iniPath))
{
    m_settings = open();
    reload();
}

QSettingsPreferenceBackend::~QSettingsPreferenceBackend() = default;

std::unique_ptr<QSettings> QSettingsPreferenceBackend::open() const
{
    if (!m_iniPath.isEmpty())
        return std::make_unique<QSettings>(m_iniPath, QSettings::IniFormat);
    QString org = QCoreApplication::organizationName();
    QString app = QCoreApplication::applicationName();
    if (org.isEmpty())
        org = QStringLiteral("Tovana");
    if (app.isEmpty())
        app = QStringLiteral("Tovana");
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, org, app);
}

QString QSettingsPreferenceBackend::toStoredKey(const QString &key)
{
    QString out;
    out.reserve(key.size() + 8);
    for (QChar c : key) {
        if (c == u'%')
            out += QStringLiteral("%25");
        else if (c == u'/')
            out += QStringLiteral("%2F");
        else if (c == u'\\')
            out += QStringLiteral("%5C");
        else
            out += c;
    }
    return out;
}

QString QSettingsPreferenceBackend::fromStoredKey(const QString &stored)
{
    QString out;
    out.reserve(stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        if (stored[i] == u'%' && i + 2 < stored.size()) {
            const QStringView code = QStringView(stored).mid(i + 1, 2);
            if (code == u"25") { out += u'%'; i += 2; continue; }
            if (code.compare(u"2F", Qt::CaseInsensitive) == 0) { out += u'/'; i += 2; continue; }
            if (code.compare(u"5C", Qt::CaseInsensitive) == 0) { out += u'\\'; i += 2; continue; }
        }
        out += stored[i];
    }
    return out;
}

QVariant QSettingsPreferenceBackend::value(const QString &key) const
{
    return m_memory.value(key);
}

bool QSettingsPreferenceBackend::contains(const QString &key) const
{
    return m_memory.contains(key);
}

QStringList QSettingsPreferenceBackend::keys() const
{
    return m_memory.keys();
}

bool QSettingsPreferenceBackend::persist()
{
    m_settings->sync();
    const auto status = m_settings->status();
    if (status != QSettings::NoError) {
        qCDebug(lcStorage).noquote() << "Preference store write failed: status" << int(status);
        return false;
    }
    return true;
}

QCoro::Task<bool> QSettingsPreferenceBackend::setValue(QString key, QVariant value)
{
    m_memory.insert(key, value);
    m_settings->setValue(toStoredKey(key), value);
    co_return persist();
}

QCoro::Task<bool> QSettingsPreferenceBackend::remove(QString key)
{
    m_memory.remove(key);
    m_settings->remove(toStoredKey(key));
    co_return persist();
}

void QSettingsPreferenceBackend::reload()
{
    // A fresh QSettings (after a sync) sees what other writers stored since.
    m_settings->sync();
    m_settings = open();
    m_memory.clear();
    const QStringList stored = m_settings->allKeys();
    for (const QString &k : stored)
        m_memory.insert(fromStoredKey(k), m_settings->value(k));
}

QString QSettingsPreferenceBackend::fileName() const
{
    return m_settings->fileName();
}

}
