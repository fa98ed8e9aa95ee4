/*
 * Keeps two hash maps: m_memory answers every read and m_persisted stands for what is on disk.
 * Each write changes m_memory first and reaches m_persisted only while writes are not refused.
 * That lets reload() undo a refused write by copying m_persisted back. putRaw sets both maps at
 * once.
 */
#include "storage/memorypreferencebackend.h"

namespace tovana {

QVariant MemoryPreferenceBackend::value(const QString &key) const
{
    return m_memory.value(key);
}

bool MemoryPreferenceBackend::contains(const QString &key) const
{
    return m_memory.contains(key);
}

QStringList MemoryPreferenceBackend::keys() const
{
    return m_memory.keys();
}

QCoro::Task<bool> MemoryPreferenceBackend::setValue(QString key, QVariant value)
{
    m_memory.insert(key, value);
    // The in-memory change above stays even though failure is reported, so reads see the new value
    // until reload().
    if (m_refuseWrites)
        co_return false;
    m_persisted.insert(key, value);
    co_return true;
}

QCoro::Task<bool> MemoryPreferenceBackend::remove(QString key)
{
    m_memory.remove(key);
    if (m_refuseWrites)
        co_return false;
    m_persisted.remove(key);
    co_return true;
}

void MemoryPreferenceBackend::reload()
{
    m_memory = m_persisted;
}

void MemoryPreferenceBackend::putRaw(const QString &key, const QVariant &value)
{
    m_persisted.insert(key, value);
    m_memory.insert(key, value);
}

}
