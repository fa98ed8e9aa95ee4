/*
 * Serves HTTP on the loopback address at a port picked by the system. While it lives, the
 * application's panel base URL points at it, and the destructor resets that configuration. Each
 * connection gathers bytes until the head and the declared body length are in. It then hands the
 * head to the responder, writes a JSON reply and disconnects. A nullopt answer leaves the socket
 * open with no reply.
 */
#pragma once

#include "storage/appconfig.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>
#include <optional>

namespace tovana::screenshots {

// A stand-in panel on 127.0.0.1; the client's configuration points at it
// while it lives. Each request (its head, as sent) gets the answer of
// `answer`: a status and a JSON body, or no answer at all (nullopt).
class StubPanel {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
    };
    using Responder = std::function<std::optional<Answer>(const QByteArray &head)>;

    // Every request gets `status` and `body`.
    StubPanel(int status, QByteArray body)
        : StubPanel([answer = Answer{status, std::move(body)}](const QByteArray &) { return answer; })
    {
    }

    explicit StubPanel(Responder answer)
        : m_answer(std::move(answer))
    {
        // Port 0 lets the system choose a free port, which is read back below for the URL.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                // Shared by that socket's read handler, since a request may arrive over several
                // reads.
                auto request = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
                    *request += socket->readAll();
                    const qsizetype split = request->indexOf("\r\n\r\n");
                    if (split < 0)
                        return;
                    const QByteArray head = request->left(split);
                    const QByteArray lower = head.toLower();
                    const qsizetype at = lower.indexOf("content-length:");
                    const qsizetype end = at < 0 ? -1 : lower.indexOf("\r\n", at);
                    // 15 is the length of "content-length:". The value runs to the line's end and
                    // is trimmed, so "Content-Length: 42" gives 42. Matching on a lowercased copy
                    // ignores header case, and with no header the length is 0.
                    const qsizetype length = at < 0 ? 0 : lower.mid(at + 15, end < 0 ? -1 : end - at - 15).trimmed().toLongLong();
                    // Waits until the bytes after the blank line reach the declared length.
                    if (request->size() - split - 4 < length)
                        return;
                    // The responder sees only the head, never the body.
                    const std::optional<Answer> answer = m_answer(head);
                    if (!answer)
                        return;
                    socket->write("HTTP/1.1 " + QByteArray::number(answer->status) + " Stub\r\nContent-Type: application/json\r\n"
                                  "Connection: close\r\nContent-Length: " + QByteArray::number(answer->body.size()) + "\r\n\r\n"
                                  + answer->body);
                    socket->disconnectFromHost();
                });
                // Each socket is deleted once its connection closes.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // The current configuration is copied and only its base URL is changed.
        AppConfig config = AppConfig::instance();
        config.panelBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
        AppConfig::setInstanceForTests(config);
    }
    ~StubPanel() { AppConfig::resetInstanceForTests(); }

private:
    Responder m_answer;
    QTcpServer m_server;
};

}
