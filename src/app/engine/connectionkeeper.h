#pragma once

#include "engine/connectionhealth.h"
#include "engine/networkevents.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>

namespace tovana {

// Keeps a connection going through sleep and network changes. When the
// machine wakes up or its default network changes while connected, it puts
// back what the mode set up for the network, then has the health watch probe
// at once. If that probe fails, the core is started again once (it may hold
// connections into a network that is gone) and probed again; from there on
// the health watch and failover take over as for any other trouble.
class ConnectionKeeper : public QObject {
    Q_OBJECT

public:
    struct Actions {
        // Whether a connection is up.
        std::function<bool()> connected;
        // Puts back the mode's part that belongs to the network.
        std::function<QCoro::Task<void>(QString why)> followNetwork;
        // Starts the core again; true when it runs.
        std::function<QCoro::Task<bool>()> restartCore;
    };

    ConnectionKeeper(Actions actions, std::shared_ptr<ConnectionHealth> health, QObject *parent = nullptr);
    ~ConnectionKeeper() override;

    // Listens to `source` (not owned; it may go first).
    void watch(NetworkEvents *source);
    // What a source reports, also for callers that learn it otherwise.
    void onResumed();
    void onNetworkChanged(const QString &what);

    // Core restarts since this object was made.
    int coreRestarts() const { return m_coreRestarts; }

signals:
    // The network part was put back and the probe asked for, after `why`.
    void followed(const QString &why);

private:
    QCoro::Task<void> follow(QString why);
    QCoro::Task<void> onProbed(qint64 delayMs);

    Actions m_actions;
    std::shared_ptr<ConnectionHealth> m_health;
    bool m_following = false;
    // An event came while one was being followed: once more after it.
    QString m_pending;
    // After an event: the probes tell whether the connection came back.
    bool m_recovering = false;
    bool m_restarted = false;
    int m_coreRestarts = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}
