#pragma once

#include <QString>

#include <QCoroTask>

#include <chrono>

namespace tovana {

// Time to open a TCP connection to host:port in whole milliseconds, or -1 when
// it was refused, unreachable or took longer than `timeout`. The connection is
// closed at once.
QCoro::Task<int> tcpPing(QString host, int port, std::chrono::milliseconds timeout = std::chrono::seconds(3));

}
