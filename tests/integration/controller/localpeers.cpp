/*
 * An HTTP server inside the test process, listening on a loopback port the system chooses. Each
 * new connection gets its own buffer. Once a full request head arrives, it is appended to heads
 * and answered according to mode, then the socket is closed. Everything runs on the Qt event loop,
 * so requests are served only while the test spins it (for example inside runTask). Sockets are
 * held through QPointer, so the destructor aborts only those still alive.
 */
#include "localpeers.h"

#include <QCoreApplication>
#include <QHostAddress>

namespace controllertest {

LocalHttpPeer::LocalHttpPeer()
{
    // Port 0 lets the system choose; port() reads back the real one.
    _server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] { onConnection(); });
}

LocalHttpPeer::~LocalHttpPeer()
{
    // QPointer turns null once deleteLater has destroyed a disconnected socket, which is why the
    // null check is needed.
    for (const auto &socket : _sockets)
        if (socket)
            socket->abort();
}

QString LocalHttpPeer::url(const QString &pathAndQuery) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery);
}

QByteArray LocalHttpPeer::header(int i, const QByteArray &name) const
{
    // An out-of-range index reads like a missing header.
    if (i < 0 || i >= heads.size())
        return {};
    // Splitting on '\n' and trimming drops the '\r'. Names are compared in lower case and the
    // first match wins, so "accept: application/json" asked for as "Accept" gives
    // "application/json".
    const QList<QByteArray> lines = heads[i].split('\n');
    for (const QByteArray &raw : lines) {
        const QByteArray line = raw.trimmed();
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

void LocalHttpPeer::onConnection()
{
    while (QTcpSocket *socket = _server.nextPendingConnection()) {
        _sockets.emplace_back(socket);
        // The buffer is shared with the lambda so a head split across several readyRead calls is
        // joined before parsing.
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
            buffer->append(socket->readAll());
            // Only the head is awaited. Any request body stays unread in the buffer.
            const int end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            heads.append(buffer->left(end));
            buffer->remove(0, end + 4);
            // Silent mode records the head but never writes, leaving the client to time out.
            if (mode == Mode::silent)
                return;
            QByteArray payload = body;
            int code = status;
            // Large mode ignores status and body. The default largeBytes is 262144 'x' bytes.
            if (mode == Mode::large) {
                payload = QByteArray(largeBytes, 'x');
                code = 200;
            }
            // The reason phrase is always "Status" and the content type always JSON. Connection:
            // close plus disconnectFromHost ends the exchange after the write.
            QByteArray answer = "HTTP/1.1 " + QByteArray::number(code) + " Status\r\n";
            answer += "Content-Type: application/json\r\n";
            if (!location.isEmpty())
                answer += "Location: " + location + "\r\n";
            answer += "Content-Length: " + QByteArray::number(payload.size()) + "\r\n";
            answer += "Connection: close\r\n\r\n";
            answer += payload;
            socket->write(answer);
            socket->disconnectFromHost();
        });
    }
}

}
