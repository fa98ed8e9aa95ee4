#pragma once

#include "storage/securestore.h"

#include <QHash>

namespace tovana {

// A credential store in memory, for tests. It can be told to fail every
// operation, as a keychain without its service does.
class MemorySecureStore : public SecureStore {
public:
    QCoro::Task<SecureResult> read(QString name) override;
    QCoro::Task<SecureResult> write(QString name, QString value) override;
    QCoro::Task<SecureResult> remove(QString name) override;

    void setFailing(bool failing) { m_failing = failing; }
    const QHash<QString, QString> &items() const { return m_items; }
    void putRaw(const QString &name, const QString &value) { m_items.insert(name, value); }
    void removeRaw(const QString &name) { m_items.remove(name); }

private:
    QHash<QString, QString> m_items;
    bool m_failing = false;
};

}
