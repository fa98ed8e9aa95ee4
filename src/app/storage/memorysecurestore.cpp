/*
 * Holds credentials in one hash keyed by item name. While m_failing is set, every operation
 * returns the same failure result and leaves the hash untouched. A read of an absent name succeeds
 * with no value, and write and remove never return a value.
 */
#include "storage/memorysecurestore.h"

namespace tovana {

namespace {
SecureResult failure() { return {false, std::nullopt, QStringLiteral("credential store unavailable")}; }
}

QCoro::Task<SecureResult> MemorySecureStore::read(QString name)
{
    if (m_failing)
        co_return failure();
    auto it = m_items.constFind(name);
    co_return SecureResult{true, it == m_items.cend() ? std::nullopt : std::optional<QString>(*it), {}};
}

QCoro::Task<SecureResult> MemorySecureStore::write(QString name, QString value)
{
    if (m_failing)
        co_return failure();
    m_items.insert(name, value);
    co_return SecureResult{true, std::nullopt, {}};
}

QCoro::Task<SecureResult> MemorySecureStore::remove(QString name)
{
    if (m_failing)
        co_return failure();
    m_items.remove(name);
    co_return SecureResult{true, std::nullopt, {}};
}

}
