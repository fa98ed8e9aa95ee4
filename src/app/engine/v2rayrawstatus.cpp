/*
 * Builds state-only status records and renders a raw status as a log line, with durationText
 * formatting the elapsed time.
 */
#include "engine/v2rayrawstatus.h"

namespace tovana {

V2rayStatus V2rayStatus::ofState(ConnectionState state)
{
    V2rayStatus status;
    status.state = state;
    return status;
}

QString durationText(std::chrono::microseconds duration)
{
    qint64 us = duration.count();
    // The sign is split off and the parts are computed from the magnitude: -1500000 us gives
    // "-0:00:01.500000".
    const bool negative = us < 0;
    if (negative)
        us = -us;
    // Hours do not wrap at 24, so 90000 s shows as "25:00:00.000000".
    const qint64 hours = us / 3'600'000'000LL;
    const qint64 minutes = (us / 60'000'000LL) % 60;
    const qint64 seconds = (us / 1'000'000LL) % 60;
    const qint64 micros = us % 1'000'000LL;
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(micros, 6, 10, QLatin1Char('0'));
}

QString V2rayStatus::toString() const
{
    return QStringLiteral("V2rayStatus(duration: %1, state: %2, download: %3, upload: %4, totalDownload: %5, totalUpload: %6)")
        .arg(durationText(duration), tovana::toString(state))
        .arg(download)
        .arg(upload)
        .arg(totalDownload)
        .arg(totalUpload);
}

}
