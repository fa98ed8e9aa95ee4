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
//
// Where the store is a file (Linux, or any INI path), only its owner may read
// it: folders the store creates get mode 0700, the application's own folder
// of the native store is kept at 0700, and the file is created 0600 and set
// back to 0600 after every write.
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
    // Whether the store is a file whose modes are ours to set.
    bool keepsOwnerOnly() const;
    // Before a write: the folder (created owner-only) and the file (0600).
    void prepareFile() const;
    // After a write: the file back to 0600 (QSettings replaces it).
    void restrictFile() const;

    QString m_iniPath;   // empty: native format
    std::unique_ptr<QSettings> m_settings;
    QHash<QString, QVariant> m_memory;
};

}
