#pragma once

#include <QObject>
#include <QString>

namespace tovana {

// What the machine tells about its network and its sleep: a source of these
// events stands behind each platform's own notifications (logind and the
// kernel's routing table on Linux, the clock and Qt's network information on
// macOS), and tests put their own in its place.
class NetworkEvents : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // The machine is about to sleep.
    void sleeping();
    // The machine woke up.
    void resumed();
    // The default network changed (another gateway, another interface, or a
    // network gained or lost); `what` says how, for the log.
    void networkChanged(const QString &what);
};

}
