#include "engine/connectionhealth.h"

#include "engine/enginelog.h"

#include <QDateTime>
#include <QScopeGuard>

#include <algorithm>
#include <vector>

namespace tovana {

namespace {

constexpr std::size_t kRecentProbes = 5;

std::chrono::milliseconds scaled(std::chrono::milliseconds base, int factor, std::chrono::milliseconds limit)
{
    const auto value = base * std::max(1, factor);
    return std::min(value, limit);
}

}

ConnectionHealth::ConnectionHealth(Probe probe, QObject *parent)
    : ConnectionHealth(std::move(probe), Timing{}, parent)
{
}

ConnectionHealth::ConnectionHealth(Probe probe, Timing timing, QObject *parent)
    : QObject(parent)
    , m_probe(std::move(probe))
    , m_timing(timing)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { runProbe(); });
}

ConnectionHealth::~ConnectionHealth()
{
    *m_alive = false;
}

bool ConnectionHealth::isSlow(qint64 delayMs, const std::deque<qint64> &recent)
{
    if (recent.size() < 3)
        return false;
    std::vector<qint64> sorted(recent.begin(), recent.end());
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const qint64 usual = sorted[sorted.size() / 2];
    // Far longer: four times the usual and at least 1.5 s more.
    return delayMs > std::max(usual * 4, usual + 1500);
}

void ConnectionHealth::begin()
{
    ++m_generation;
    m_watching = true;
    m_probing = false;
    m_checkAgain = false;
    m_failures = 0;
    m_quietHealthy = 0;
    m_recent.clear();
    m_lastDownload = -1;
    m_lastUpload = -1;
    m_sendingSinceMs = 0;
    setState(State::healthy);
    schedule(m_timing.interval);
}

void ConnectionHealth::end()
{
    ++m_generation;
    m_watching = false;
    m_probing = false;
    m_checkAgain = false;
    m_timer.stop();
    setState(State::healthy);
}

void ConnectionHealth::checkNow(const QString &why)
{
    if (!m_watching)
        return;
    if (m_probing) {
        m_checkAgain = true;
        return;
    }
    qCDebug(lcEngine).noquote() << QStringLiteral("Health check now: ") + why;
    m_timer.stop();
    runProbe();
}

std::chrono::milliseconds ConnectionHealth::nextProbeIn() const
{
    if (!m_timer.isActive())
        return std::chrono::milliseconds(-1);
    return std::chrono::milliseconds(m_timer.remainingTime());
}

void ConnectionHealth::noteTraffic(qint64 totalDownload, qint64 totalUpload)
{
    if (!m_watching)
        return;
    // The probe's own bytes are no sign of traffic: the samples during a
    // probe and the first one after it only move the baseline.
    const bool first = m_lastDownload < 0 || m_probing || m_resyncTraffic;
    m_resyncTraffic = false;
    const bool cameIn = !first && totalDownload > m_lastDownload;
    const bool wentOut = !first && totalUpload > m_lastUpload;
    m_lastDownload = totalDownload;
    m_lastUpload = totalUpload;
    if (first)
        return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (cameIn) {
        m_sendingSinceMs = 0;
        if (m_state == State::healthy) {
            // The path works: no probe needed while traffic comes in. The
            // spacing stays as far as it got, so that traffic coming and
            // going never draws more probes than a quiet connection.
            if (!m_probing)
                schedule(scaled(m_timing.interval, m_quietHealthy, m_timing.interval * m_timing.backoffLimit));
        } else {
            // Bytes arrive again: find out at once whether it is over.
            checkNow(QStringLiteral("traffic came in"));
        }
        return;
    }
    if (!wentOut)
        return;
    if (m_sendingSinceMs == 0) {
        m_sendingSinceMs = now;
    } else if (now - m_sendingSinceMs >= m_timing.stall.count()) {
        m_sendingSinceMs = 0;
        checkNow(QStringLiteral("bytes go out and none come back"));
    }
}

void ConnectionHealth::schedule(std::chrono::milliseconds delay)
{
    m_timer.start(std::max<qint64>(0, delay.count()));
}

void ConnectionHealth::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

QCoro::Task<void> ConnectionHealth::runProbe()
{
    if (!m_watching || m_probing || !m_probe)
        co_return;
    m_probing = true;
    ++m_probesSent;
    const quint64 generation = m_generation;
    const std::shared_ptr<bool> alive = m_alive;
    qint64 delay = -1;
    try {
        delay = co_await m_probe();
    } catch (...) {
        delay = -1;
    }
    if (!*alive || generation != m_generation)
        co_return;
    m_probing = false;
    onResult(delay);
    if (std::exchange(m_checkAgain, false) && m_watching && generation == m_generation) {
        m_timer.stop();
        runProbe();
    }
}

void ConnectionHealth::onResult(qint64 delayMs)
{
    qCDebug(lcEngine).noquote() << (delayMs > 0 ? QStringLiteral("Health probe: %1 ms").arg(delayMs)
                                                : QStringLiteral("Health probe failed"));
    m_resyncTraffic = true;
    // Told once the state says what the probe found.
    const auto told = qScopeGuard([this, delayMs] { emit probed(delayMs); });
    if (delayMs > 0 && !isSlow(delayMs, m_recent)) {
        m_failures = 0;
        m_recent.push_back(delayMs);
        if (m_recent.size() > kRecentProbes)
            m_recent.pop_front();
        const bool wasHealthy = m_state == State::healthy;
        setState(State::healthy);
        // All well and quiet: the next probe comes later each time.
        m_quietHealthy = wasHealthy ? std::min(m_quietHealthy == 0 ? 2 : m_quietHealthy * 2, m_timing.backoffLimit) : 0;
        schedule(scaled(m_timing.interval, m_quietHealthy, m_timing.interval * m_timing.backoffLimit));
        return;
    }
    m_quietHealthy = 0;
    if (delayMs > 0) {
        // Slow, but it passed: unstable, and counted among the usual ones no more.
        m_failures = 0;
        setState(State::unstable);
        schedule(m_timing.retry);
        return;
    }
    ++m_failures;
    setState(m_failures >= m_timing.failuresForNoTraffic ? State::noTraffic : State::unstable);
    const int factor = 1 << std::min(m_failures - 1, 10);
    schedule(scaled(m_timing.retry, factor, m_timing.retryLimit));
}

}
