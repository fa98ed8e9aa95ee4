#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <QCoroTask>

namespace tovana {

// The platform key-value store behind CacheUtil. Implementations keep an
// in-memory copy of every entry: value() answers from it at once, and a write
// changes it at once before the platform persists the change. The task a
// write returns carries whether the platform accepted it; it may be dropped.
class PreferenceBackend {
public:
    virtual ~PreferenceBackend() = default;

    // The stored value, or an invalid QVariant when the key is absent.
    virtual QVariant value(const QString &key) const = 0;
    virtual bool contains(const QString &key) const = 0;
    virtual QStringList keys() const = 0;

    virtual QCoro::Task<bool> setValue(QString key, QVariant value) = 0;
    virtual QCoro::Task<bool> remove(QString key) = 0;

    // Drops the in-memory copy and reads everything again from the platform.
    virtual void reload() = 0;
};

}
