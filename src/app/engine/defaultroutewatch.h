#pragma once

#include "engine/networkevents.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace tovana {

// Network changes on Linux, from the kernel's route notifications: every
// change of routes, links or addresses wakes it; once things have settled
// for `settle`, it looks at the IPv4 default route and reports a change when
// its gateway, its interface or that interface's addresses differ from
// before (the tunnel's own routes never touch the default route, so they
// are no change). Elsewhere it never reports anything.
class DefaultRouteWatch : public NetworkEvents {
    Q_OBJECT

public:
    struct Route {
        QString gateway;   // dotted IPv4
        QString device;
        int metric = 0;
        bool operator==(const Route &) const = default;
    };
    // What one look finds: the default route and the addresses of its interface.
    struct Snapshot {
        std::optional<Route> route;
        QStringList addresses;
        bool operator==(const Snapshot &) const = default;
        QString describe() const;
    };
    using Reader = std::function<Snapshot()>;

    // This machine's routing table (/proc/net/route and the interfaces).
    explicit DefaultRouteWatch(std::chrono::milliseconds settle = std::chrono::milliseconds(800), QObject *parent = nullptr);
    // Another reader (tests); without netlink when `listen` is false: the
    // caller calls changed().
    DefaultRouteWatch(Reader reader, bool listen, std::chrono::milliseconds settle, QObject *parent = nullptr);
    ~DefaultRouteWatch() override;

    // Whether the kernel's notifications are subscribed to.
    bool listening() const { return m_notifier != nullptr; }
    // Something changed: look again once it settled.
    void changed();

    // The IPv4 default route with the lowest metric in the text of
    // /proc/net/route; none when there is no usable one.
    static std::optional<Route> parseProcRoute(const QByteArray &text);
    static Snapshot readSystem();

private:
    void openNetlink();
    void drain();
    void look();

    Reader m_reader;
    std::chrono::milliseconds m_settle;
    int m_socket = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_settleTimer;
    Snapshot m_last;
};

}
