#pragma once

#include "storage/cacheutil.h"

#include <QObject>
#include <QtQml/qqml.h>

// The in-memory preference store, as QML tests see it.
class TestStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // A fresh, empty store.
    Q_INVOKABLE void reset() { tovana::CacheUtil::useInMemoryForTests(); }
    Q_INVOKABLE bool getBool(const QString &key) const { return tovana::CacheUtil::getBool(key, false); }
    Q_INVOKABLE QString getString(const QString &key) const { return tovana::CacheUtil::getString(key).value_or(QString()); }
    // A stored whole number; undefined when none is stored.
    Q_INVOKABLE QVariant getInt(const QString &key) const
    {
        const auto value = tovana::CacheUtil::getInt(key);
        return value ? QVariant(*value) : QVariant();
    }
    Q_INVOKABLE void setBool(const QString &key, bool value) { tovana::CacheUtil::setBool(key, value); }
    Q_INVOKABLE void setString(const QString &key, const QString &value) { tovana::CacheUtil::setString(key, value); }
};
