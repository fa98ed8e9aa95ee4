/*
 * Runs latency probes in rounds. pingAll() stores the data list, and pump() starts up to
 * kMaxRunning probeOne() coroutines from m_next. When the last running probe ends, it queues the
 * next pump(). A generation counter, raised by pingAll(), cancel() and the destructor, marks the
 * run each probe belongs to, so results of a dropped run go unreported while m_running still
 * counts those probes.
 */
#include "ui/serversprobes.h"

#include "engine/pingcustom.h"
#include "frame/screenpresence.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>


namespace tovana {

namespace {

Q_LOGGING_CATEGORY(lcServerProbes, "tovana.ui.servers")

ServerProbes::ProbeFunction &processProbe()
{
    // This is the process-wide default read by constructors; an empty value leads to the
    // pingCustom fallback.
    static ServerProbes::ProbeFunction probe;
    return probe;
}

}

ServerProbes::ServerProbes(QObject *parent, ProbeFunction probe)
    : QObject(parent)
    , m_probe(std::move(probe))
{
    if (!m_probe)
        m_probe = processProbe();
    if (!m_probe)
        m_probe = [](QString data) { return pingCustom(std::move(data), false); };
}

ServerProbes::~ServerProbes()
{
    // Probes still running find this object gone and report nothing.
    ++m_generation;
}

void ServerProbes::setDefaultProbe(ProbeFunction probe)
{
    processProbe() = std::move(probe);
}

void ServerProbes::pingAll(const QStringList &data)
{
    ++m_generation;
    m_data = data;
    m_next = 0;
    setActive(!m_data.isEmpty());
    pump();
}

void ServerProbes::cancel()
{
    ++m_generation;
    m_data.clear();
    m_next = 0;
    setActive(false);
}

void ServerProbes::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit runningChanged();
}

void ServerProbes::schedulePump()
{
    // At most one pump is queued at a time, however many probes finish.
    if (m_pumpQueued)
        return;
    m_pumpQueued = true;
    QMetaObject::invokeMethod(this, &ServerProbes::pump, Qt::QueuedConnection);
}

void ServerProbes::pump()
{
    m_pumpQueued = false;
    // The next round waits for every probe of the last one, dropped ones too.
    if (!m_active || m_running > 0)
        return;
    // Once the screen is gone the run is dropped instead of continued.
    if (!ScreenPresence::isShown(this)) {
        cancel();
        return;
    }
    const quint64 generation = m_generation;
    int started = 0;
    while (m_next < m_data.size() && started < kMaxRunning) {
        const int index = m_next++;
        const QString data = m_data.at(index);
        // Empty data reports -1 at once and does not count toward the round's kMaxRunning.
        if (data.isEmpty()) {
            if (onFinished)
                onFinished(index, -1);
        } else {
            ++started;
            ++m_running;
            if (onStarted)
                onStarted(index);
            probeOne(generation, index, data);
        }
        // A callback may call pingAll() or cancel(), which changes m_generation; going on would
        // start old entries inside the new run.
        if (generation != m_generation)
            return;  // a callback started another run or dropped this one
    }
    // With nothing started, the list is exhausted, so the run ends; for example, 10 entries take
    // rounds of 8 and 2, then a third pump that starts none.
    if (started == 0) {
        m_data.clear();
        setActive(false);
    }
}

QCoro::Task<void> ServerProbes::probeOne(quint64 generation, int index, QString data)
{
    QPointer<ServerProbes> self(this);
    const ProbeFunction probe = m_probe;
    // Errors may quote the link: the log names only its scheme and host.
    const QString described = describeServerForLog(data);
    int latency = -1;
    try {
        latency = co_await probe(std::move(data));
    } catch (...) {
        qCDebug(lcServerProbes).noquote() << QStringLiteral("Ping failed: ") + described;
        latency = -1;
    }
    if (!self)
        co_return;
    // Dropped probes still decrement, so the next round waits for them too.
    --m_running;
    if (generation == m_generation && ScreenPresence::isShown(this) && onFinished)
        onFinished(index, latency);
    if (m_running == 0)
        schedulePump();
}

}
