/*
 * Times a TCP connect to host:port by starting an asynchronous connect and suspending on each
 * socket state change. It stops on connected, on unconnected after an error, or when the deadline
 * passes, and it always aborts the socket before returning.
 */
#include "engine/tcpping.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <QCoroSignal>

namespace tovana {

QCoro::Task<int> tcpPing(QString host, int port, std::chrono::milliseconds timeout)
{
    // A blank host or a port outside 1..65535 answers -1 without any network activity.
    if (host.trimmed().isEmpty() || port <= 0 || port > 65535)
        co_return -1;
    QTcpSocket socket;
    QElapsedTimer watch;
    watch.start();
    const QDeadlineTimer deadline(timeout);
    socket.connectToHost(host.trimmed(), static_cast<quint16>(port));
    // Connected, or back to unconnected after an error (refused, unreachable), or out of time.
    while (socket.state() != QAbstractSocket::ConnectedState && socket.state() != QAbstractSocket::UnconnectedState) {
        // The remaining time is read again on each pass, so several state changes share one
        // overall budget.
        const auto left = std::chrono::milliseconds(deadline.remainingTime());
        if (left.count() <= 0)
            break;
        co_await qCoro(&socket, &QAbstractSocket::stateChanged, left);
    }
    const bool connected = socket.state() == QAbstractSocket::ConnectedState;
    const qint64 elapsed = watch.elapsed();
    socket.abort();
    co_return connected ? static_cast<int>(elapsed) : -1;
}

}
