#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <functional>

namespace tovana {

// The latency probes of the server list screen. pingAll() probes every entry
// in order, in rounds of at most kMaxRunning probes: a round starts only when
// every probe of the one before has finished, so no more than kMaxRunning
// probes ever run at once, counting those of an earlier run that was dropped.
//
// Results are reported by full-list index through the callbacks. A probe that
// finishes after its run was dropped (cancel(), a new pingAll()) or after the
// screen holding this object went away (ScreenPresence) is not reported.
class ServerProbes : public QObject {
    Q_OBJECT

public:
    // Measures one server's data: the latency as shown, -1 when it failed.
    // It may also throw, which counts as -1.
    using ProbeFunction = std::function<QCoro::Task<int>(QString data)>;
    static constexpr int kMaxRunning = 8;

    // Without a probe function: the process-wide one (see setDefaultProbe),
    // else pingCustom through a temporary core.
    explicit ServerProbes(QObject *parent = nullptr, ProbeFunction probe = {});
    ~ServerProbes() override;

    // Replaces the probe that later ServerProbes use by default (tools that
    // render or measure the screen without a core); an empty function
    // restores pingCustom.
    static void setDefaultProbe(ProbeFunction probe);

    // Called when a probe of `index` starts, and with its result. An entry
    // without data gets -1 at once, without a probe.
    std::function<void(int index)> onStarted;
    std::function<void(int index, int latency)> onFinished;

    // Drops the current run and probes `data` (one text per full-list index).
    void pingAll(const QStringList &data);
    // Drops the current run: nothing more starts, and results still to come are not reported.
    void cancel();

    // A run has entries left or probes of it are running.
    bool isRunning() const { return m_active; }
    // Probes running now, dropped ones included.
    int runningProbes() const { return m_running; }

signals:
    void runningChanged();

private:
    void schedulePump();
    void pump();
    void setActive(bool active);
    QCoro::Task<void> probeOne(quint64 generation, int index, QString data);

    ProbeFunction m_probe;
    QStringList m_data;
    int m_next = 0;
    int m_running = 0;
    quint64 m_generation = 0;
    bool m_active = false;
    bool m_pumpQueued = false;
};

}
