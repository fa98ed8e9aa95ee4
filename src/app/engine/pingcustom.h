#pragma once

#include <QString>

#include <QCoroTask>

namespace tovana {

// The latency shown for one server: its data (a share link or a JSON
// configuration) probed through a temporary core, or through the running core
// when `connected`; with the ping method set to 0, the TCP connect time to the
// link's address instead. A core probe is shown as a fifth of the measured
// milliseconds, rounded; a failed probe is -1. Unreadable data and a failed
// worker throw.
QCoro::Task<int> pingCustom(QString data, bool connected = false);

// A core probe's milliseconds as shown: -1 for a failed probe (<= 0),
// otherwise a fifth, rounded half away from zero.
int shownLatency(qint64 probeMs);

// The server data as it may appear in a log: scheme and host only, never the
// credentials a link or configuration carries.
QString describeServerForLog(const QString &data);

}
