#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <QCoroTask>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

namespace tovana {

// Whether traffic really passes while connected. The core running says
// nothing about the remote server or the path to it, so a light probe goes
// through the running core now and then (one GET of the connectivity URL):
//
// - healthy: the last probe passed in about the usual time;
// - unstable: a probe failed, or took far longer than usual;
// - noTraffic: `failuresForNoTraffic` probes in a row failed.
//
// Probes are spaced by `interval` while all is well, and further apart (up to
// `interval` × `backoffLimit`) while the connection stays healthy; traffic
// coming in postpones the next one by the current spacing (it shows the path
// works), so at most 5 probes an hour at the default 120 s. After
// a bad probe they come every `retry`, backing off to `retryLimit`, so that
// recovery shows soon. checkNow() probes at once: after a resume, a network
// change or a failed request, and when bytes go out with none coming back for
// `stall`. A probe never blocks anything and never shows a message itself.
class ConnectionHealth : public QObject {
    Q_OBJECT

public:
    enum class State { healthy, unstable, noTraffic };
    Q_ENUM(State)

    struct Timing {
        std::chrono::milliseconds interval{std::chrono::seconds(120)};
        int backoffLimit = 8;
        std::chrono::milliseconds retry{std::chrono::seconds(5)};
        std::chrono::milliseconds retryLimit{std::chrono::seconds(60)};
        std::chrono::milliseconds stall{std::chrono::seconds(8)};
        int failuresForNoTraffic = 3;
    };

    // Milliseconds of one probe through the running core; <= 0: it failed.
    using Probe = std::function<QCoro::Task<qint64>()>;

    explicit ConnectionHealth(Probe probe, QObject *parent = nullptr);
    ConnectionHealth(Probe probe, Timing timing, QObject *parent = nullptr);
    ~ConnectionHealth() override;

    // The connection came up: healthy, probes from now on.
    void begin();
    // The connection ended: no more probes; healthy again for the next one.
    void end();
    bool watching() const { return m_watching; }

    // Probes at once; when one is under way, another follows it (what it
    // finds may predate the reason). `why` goes to the log.
    void checkNow(const QString &why);
    // A traffic sample: the totals through the core since it started.
    void noteTraffic(qint64 totalDownload, qint64 totalUpload);

    State state() const { return m_state; }
    // Probes sent since this object was made.
    int probesSent() const { return m_probesSent; }
    // The delay from now to the next scheduled probe; negative when none.
    std::chrono::milliseconds nextProbeIn() const;

    void setTiming(Timing timing) { m_timing = timing; }
    const Timing &timing() const { return m_timing; }

    // Whether a probe of `delayMs` is far slower than the passed ones in
    // `recent` (at least three needed to tell).
    static bool isSlow(qint64 delayMs, const std::deque<qint64> &recent);

signals:
    void stateChanged(tovana::ConnectionHealth::State state);
    // One probe finished (delay in ms, <= 0 when it failed), after the state
    // it led to was set.
    void probed(qint64 delayMs);

private:
    QCoro::Task<void> runProbe();
    void schedule(std::chrono::milliseconds delay);
    void setState(State state);
    void onResult(qint64 delayMs);

    Probe m_probe;
    Timing m_timing;
    QTimer m_timer;
    State m_state = State::healthy;
    bool m_watching = false;
    bool m_probing = false;
    bool m_checkAgain = false;
    // Incremented on begin()/end(): a probe of an earlier connection is ignored.
    quint64 m_generation = 0;
    int m_failures = 0;
    int m_quietHealthy = 0;
    int m_probesSent = 0;
    std::deque<qint64> m_recent;
    bool m_resyncTraffic = false;
    qint64 m_lastDownload = -1;
    qint64 m_lastUpload = -1;
    // Since when bytes went out with none coming back; 0 when not so.
    qint64 m_sendingSinceMs = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}
