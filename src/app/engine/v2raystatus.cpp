/*
 * Turns the core's raw status into the home screen's record: elapsed time clamped at zero as
 * zero-padded HH:MM:SS with microseconds dropped, the byte totals rather than the speed slots, and
 * the state name in upper case.
 */
#include "engine/v2raystatus.h"

namespace tovana {

V2RayStatus V2RayStatus::parseFromDesktop(const V2rayStatus &raw)
{
    // A negative span (a clock that went backwards) shows as zero time.
    const qint64 us = std::max<qint64>(0, raw.duration.count());
    // Hours keep growing past two digits, so 360000 s gives "100:00:00".
    const qint64 hours = us / 3'600'000'000LL;
    const qint64 minutes = (us / 60'000'000LL) % 60;
    const qint64 seconds = (us / 1'000'000LL) % 60;

    V2RayStatus status;
    status.duration = QStringLiteral("%1:%2:%3")
                          .arg(hours, 2, 10, QLatin1Char('0'))
                          .arg(minutes, 2, 10, QLatin1Char('0'))
                          .arg(seconds, 2, 10, QLatin1Char('0'));
    status.upload = raw.totalUpload;
    status.download = raw.totalDownload;
    status.state = connectionStateName(raw.state).toUpper();
    return status;
}

}
