#pragma once

#include "storage/preferencebackend.h"

#include <QHash>

namespace tovana {

// A preference store that lives only in memory, for tests. It can be told to
// refuse writes, as a full disk or a locked file would.
class MemoryPreferenceBackend : public PreferenceBackend {
public:
    QVariant value(const QString &key) const override;
    bool contains(const QString &key) const override;
    QStringList keys() const override;
    QCoro::Task<bool> setValue(QString key, QVariant value) override;
    QCoro::Task<bool> remove(QString key) override;
    void reload() override;

    // While set, writes still change the in-memory copy but report failure
    // and are not persisted (reload() brings the last persisted state back).
    void setRefuseWrites(bool refuse) { m_refuseWrites = refuse; }
    bool refusesWrites() const { return m_refuseWrites; }

    // What a real store would have on disk.
    const QHash<QString, QVariant> &persisted() const { return m_persisted; }
    // Puts a raw entry in place as if another writer had stored it.
    void putRaw(const QString &key, const QVariant &value);

private:
    QHash<QString, QVariant> m_memory;
    QHash<QString, QVariant> m_persisted;
    bool m_refuseWrites = false;
};

}
