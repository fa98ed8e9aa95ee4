#pragma once

#include "storage/preferencebackend.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <QCoroSignal>

namespace frametest {

// A preference store whose writes wait until the test answers them, one by
// one and in any order, so that overlapping writes can be observed.
class GatedPreferenceBackend : public QObject, public tovana::PreferenceBackend {
    Q_OBJECT
public:
    QVariant value(const QString &key) const override { return m_memory.value(key); }
    bool contains(const QString &key) const override { return m_memory.contains(key); }
    QStringList keys() const override { return m_memory.keys(); }
    void reload() override {}

    QCoro::Task<bool> setValue(QString key, QVariant value) override
    {
        const int id = m_started++;
        m_memory.insert(key, value);
        while (!m_answers.contains(id))
            co_await qCoro(this, &GatedPreferenceBackend::answered);
        co_return m_answers.value(id);
    }

    QCoro::Task<bool> remove(QString key) override
    {
        m_memory.remove(key);
        co_return true;
    }

    // Answers the write numbered `id` (0 for the first write made).
    void answer(int id, bool ok)
    {
        m_answers.insert(id, ok);
        emit answered();
    }
    int started() const { return m_started; }

signals:
    void answered();

private:
    QHash<QString, QVariant> m_memory;
    QHash<int, bool> m_answers;
    int m_started = 0;
};

}
