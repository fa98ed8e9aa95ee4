#pragma once

#include "storage/preferencebackend.h"

#include <QHash>
#include <QSettings>

#include <memory>

namespace tovana {

// The platform preference store through QSettings: user defaults on macOS,
// an INI file on Linux. Every write is synced at once and reports whether the
// platform accepted it.
//
// QSettings treats '/' and '\' in key names as group separators, and
// enciphered key names are Base64 text that may hold '/'; keys are therefore
// stored with '%', '/' and '\' percent-escaped.
class QSettingsPreferenceBackend : public PreferenceBackend {
public:
    // The native store of the application (organisation and application name
    // from QCoreApplication, "Tovana" when unset).
    QSettingsPreferenceBackend();
    // An INI file at `iniPath`.
    explicit QSettingsPreferenceBackend(QString iniPath);
    ~QSettingsPreferenceBackend() override;

    QVariant value(const QString &key) const override;
    bool contains(const QString &key) const override;
    QStringList keys() const override;
    QCoro::Task<bool> setValue(QString key, QVariant value) override;
    QCoro::Task<bool> remove(QString key) override;
    void reload() override;

    QString fileName() const;

    static QString toStoredKey(const QString &key);
    static QString fromStoredKey(const QString &stored);

private:
    std::unique_ptr<QSettings> open() const;
    bool persist();

    QString m_iniPath;   // empty: native format
    std::unique_ptr<QSettings> m_settings;
    QHash<QString, QVariant> m_memory;
};

}
