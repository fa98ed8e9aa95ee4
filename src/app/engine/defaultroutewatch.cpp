/*
 * Reads the IPv4 default route from /proc/net/route, plus the IPv4 addresses of its interface,
 * into a Snapshot, and emits networkChanged when a later snapshot differs. When the netlink route
 * socket opens, kernel notifications wake drain. Both drain and changed restart one single-shot
 * settle timer, so a burst of notifications yields a single look once things are quiet. look
 * compares against m_last, which the constructor fills from the reader, so the first change is
 * measured against the state at construction.
 */
#include "engine/defaultroutewatch.h"

#include "engine/enginelog.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSocketNotifier>
#include <QtEndian>

#include <array>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace tovana {

namespace {

// Bits of the route flags column. A default route is taken only when both the up and gateway bits
// are set.
constexpr unsigned kRouteUp = 0x1;
constexpr unsigned kRouteGateway = 0x2;

}

QString DefaultRouteWatch::Snapshot::describe() const
{
    if (!route)
        return QStringLiteral("no default route");
    QString text = QStringLiteral("default via %1 dev %2").arg(route->gateway, route->device);
    if (!addresses.isEmpty())
        text += QStringLiteral(" (%1)").arg(addresses.join(QStringLiteral(", ")));
    return text;
}

std::optional<DefaultRouteWatch::Route> DefaultRouteWatch::parseProcRoute(const QByteArray &text)
{
    std::optional<Route> best;
    const QList<QByteArray> lines = text.split('\n');
    // The heading line first.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // simplified collapses runs of tabs and spaces, so split(' ') yields the columns:
        // interface at 0, destination at 1, gateway at 2, flags at 3, metric at 6 and mask at 7.
        const QList<QByteArray> fields = lines[i].simplified().split(' ');
        if (fields.size() < 8)
            continue;
        bool ok = true;
        const quint32 destination = fields[1].toUInt(&ok, 16);
        // Only destination 0, the default route, is kept.
        if (!ok || destination != 0)
            continue;
        const quint32 gateway = fields[2].toUInt(&ok, 16);
        // A zero gateway means a directly connected route, which has no gateway to report.
        if (!ok || gateway == 0)
            continue;
        const unsigned flags = fields[3].toUInt(&ok, 16);
        if (!ok || (flags & (kRouteUp | kRouteGateway)) != (kRouteUp | kRouteGateway))
            continue;
        const int metric = fields[6].toInt(&ok);
        if (!ok)
            continue;
        const quint32 mask = fields[7].toUInt(&ok, 16);
        if (!ok || mask != 0)
            continue;
        // The file prints the address's network-order bytes read as a
        // number of this machine's byte order.
        const quint32 hostOrder = qFromBigEndian(gateway);
        // Example on a little-endian machine: the column "0101A8C0" parses as 0x0101A8C0,
        // qFromBigEndian swaps it to 0xC0A80101, and QHostAddress gives 192.168.1.1.
        Route route{QHostAddress(hostOrder).toString(), QString::fromUtf8(fields[0]), metric};
        // The lowest metric wins. On a tie the earlier line stays, because only a strictly smaller
        // metric replaces it.
        if (!best || route.metric < best->metric)
            best = route;
    }
    return best;
}

DefaultRouteWatch::Snapshot DefaultRouteWatch::readSystem()
{
    Snapshot snapshot;
    QFile file(QStringLiteral("/proc/net/route"));
    // An unreadable file gives an empty snapshot. That equals the next empty one, so no change is
    // reported.
    if (!file.open(QIODevice::ReadOnly))
        return snapshot;
    snapshot.route = parseProcRoute(file.readAll());
    if (snapshot.route) {
        const QNetworkInterface interface = QNetworkInterface::interfaceFromName(snapshot.route->device);
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                snapshot.addresses.append(entry.ip().toString());
        }
        // Sorted so that a mere change in the order of the interface's addresses does not count as
        // a change.
        snapshot.addresses.sort();
    }
    return snapshot;
}

DefaultRouteWatch::DefaultRouteWatch(std::chrono::milliseconds settle, QObject *parent)
    : DefaultRouteWatch(&DefaultRouteWatch::readSystem, true, settle, parent)
{
}

DefaultRouteWatch::DefaultRouteWatch(Reader reader, bool listen, std::chrono::milliseconds settle, QObject *parent)
    : NetworkEvents(parent)
    , m_reader(std::move(reader))
    , m_settle(settle)
{
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setInterval(m_settle);
    connect(&m_settleTimer, &QTimer::timeout, this, &DefaultRouteWatch::look);
    // The baseline for the first comparison in look.
    m_last = m_reader();
    if (listen)
        openNetlink();
}

DefaultRouteWatch::~DefaultRouteWatch()
{
    // The notifier goes before the descriptor it watches is closed.
    m_notifier.reset();
#ifdef Q_OS_LINUX
    if (m_socket >= 0)
        ::close(m_socket);
#endif
}

void DefaultRouteWatch::openNetlink()
{
#ifdef Q_OS_LINUX
    // Nonblocking, so drain's recv loop stops on an empty queue instead of blocking the event
    // loop.
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) {
        qCDebug(lcEngine).noquote() << QStringLiteral("Network changes are not watched: no route notifications (%1)")
                                           .arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    // Subscribes to the link, IPv4 address and IPv4 route groups. If the socket or the bind fails,
    // m_notifier stays null: listening() reports false and only changed() can start a look.
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        qCDebug(lcEngine).noquote() << QStringLiteral("Network changes are not watched: %1")
                                           .arg(QString::fromLocal8Bit(strerror(errno)));
        ::close(fd);
        return;
    }
    m_socket = fd;
    m_notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { drain(); });
#endif
}

void DefaultRouteWatch::drain()
{
#ifdef Q_OS_LINUX
    // What changed is looked up afresh; the messages only say that it did.
    std::array<char, 8192> buffer{};
    // At most 64 reads per wakeup. Anything left keeps the socket readable, so the notifier fires
    // again.
    for (int i = 0; i < 64; ++i) {
        const ssize_t n = ::recv(m_socket, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            break;
    }
#endif
    changed();
}

void DefaultRouteWatch::changed()
{
    // Restarting a running single-shot timer postpones it. With settle at 800 ms, notifications at
    // 0, 300 and 600 ms give one look at 1400 ms.
    m_settleTimer.start();
}

void DefaultRouteWatch::look()
{
    Snapshot now = m_reader();
    // Snapshot equality compares gateway, device, metric and the sorted addresses, so a change of
    // metric alone also counts.
    if (now == m_last)
        return;
    const QString what = QStringLiteral("%1 -> %2").arg(m_last.describe(), now.describe());
    m_last = std::move(now);
    qCDebug(lcEngine).noquote() << QStringLiteral("The network changed: ") + what;
    emit networkChanged(what);
}

}
