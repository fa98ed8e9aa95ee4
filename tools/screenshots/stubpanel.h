#pragma once

#include "storage/appconfig.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace tovana::screenshots {

// A stand-in panel on 127.0.0.1 that answers every request with `status` and
// the JSON `body`; the client's configuration points at it while it lives.
class StubPanel {
public:
    StubPanel(int status, QByteArray body)
        : m_status(status)
        , m_body(std::move(body))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    *request += socket->readAll();
                    const qsizetype split = request->indexOf("\r\n\r\n");
                    if (split < 0)
                        return;
                    const QByteArray head = request->left(split).toLower();
                    const qsizetype at = head.indexOf("content-length:");
                    const qsizetype end = at < 0 ? -1 : head.indexOf("\r\n", at);
                    const qsizetype length = at < 0 ? 0 : head.mid(at + 15, end < 0 ? -1 : end - at - 15).trimmed().toLongLong();
                    if (request->size() - split - 4 < length)
                        return;
                    socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " Stub\r\nContent-Type: application/json\r\n"
                                  "Connection: close\r\nContent-Length: " + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body);
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        AppConfig config = AppConfig::instance();
        config.panelBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
        AppConfig::setInstanceForTests(config);
    }
    ~StubPanel() { AppConfig::resetInstanceForTests(); }

private:
    int m_status;
    QByteArray m_body;
    QTcpServer m_server;
};

}
