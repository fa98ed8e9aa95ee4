#include "engine/tcpping.h"

#include <QElapsedTimer>
#include <QTcpSocket>

#include <QCoroAbstractSocket>

namespace tovana {

QCoro::Task<int> tcpPing(QString host, int port, std::chrono::milliseconds timeout)
{
    if (host.trimmed().isEmpty() || port <= 0 || port > 65535)
        co_return -1;
    QTcpSocket socket;
    QElapsedTimer watch;
    watch.start();
    const bool connected = co_await qCoro(socket).connectToHost(host.trimmed(), static_cast<quint16>(port),
                                                                 QIODevice::ReadWrite,
                                                                 QAbstractSocket::AnyIPProtocol, timeout);
    const qint64 elapsed = watch.elapsed();
    socket.abort();
    if (!connected)
        co_return -1;
    co_return static_cast<int>(elapsed);
}

}
