/*
 * Measures one server's shown latency and logs it without credentials. With the ping method set to
 * 0, it parses the link and times a TCP connect. Otherwise it builds the configuration with the
 * stored DNS preset and asks a temporary core service for the delay, or asks for the connected
 * delay, then scales the milliseconds by shownLatency.
 */
#include "engine/pingcustom.h"

#include "engine/enginelog.h"
#include "engine/libcoredesktopservice.h"
#include "engine/presetsettings.h"
#include "engine/tcpping.h"
#include "links/v2ray.h"
#include "storage/settings.h"

#include <cmath>

namespace tovana {

// For example, 123 ms gives 24.6, rounded to 25, and 62 ms gives 12; 0 or a negative probe gives
// -1.
int shownLatency(qint64 probeMs)
{
    if (probeMs <= 0)
        return -1;
    return static_cast<int>(std::llround(static_cast<double>(probeMs) / 5.0));
}

QString describeServerForLog(const QString &data)
{
    const QString text = data.trimmed();
    if (text.startsWith(QLatin1Char('{')))
        return QStringLiteral("<JSON configuration>");
    const qsizetype schemeEnd = text.indexOf(QStringLiteral("://"));
    if (schemeEnd <= 0)
        return QStringLiteral("<unrecognised data>");
    const QString scheme = text.left(schemeEnd);
    QString rest = text.mid(schemeEnd + 3);
    for (QChar stop : {QLatin1Char('?'), QLatin1Char('#'), QLatin1Char('/')}) {
        const qsizetype at = rest.indexOf(stop);
        if (at >= 0)
            rest.truncate(at);
    }
    const qsizetype at = rest.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return scheme + QStringLiteral("://…");
    return scheme + QStringLiteral("://…@") + rest.mid(at + 1);
}

QCoro::Task<int> pingCustom(QString data, bool connected)
{
    qCDebug(lcEngine).noquote() << QStringLiteral("PingCustom: ") + describeServerForLog(data) + QStringLiteral(", ")
                                       + (connected ? QStringLiteral("true") : QStringLiteral("false"));

    // The TCP result is returned as it is, without the fifth scaling of core probes.
    if (Utils::getPingUsed() == 0) {
        const auto link = V2ray::parseFromURL(data.toStdString());
        co_return co_await tcpPing(QString::fromStdString(link->address()), link->port());
    }

    // Both callbacks ignore what they get; the service lives only for this probe.
    LibcoreDesktopService service([](const QString &) {}, [](const V2rayStatus &) {});
    const std::string config = co_await Utils::parseConfigV2Ray(data.toStdString());
    // When connected, the running core's delay is used, and the configuration parsed just above is
    // not probed.
    const qint64 measured = connected ? co_await service.getConnectedDelay()
                                      : co_await service.getServerDelay(QString::fromStdString(config));
    co_return shownLatency(measured);
}

}
