#pragma once

// Peers on 127.0.0.1 for the public-IP and end-to-end tests: a small HTTP
// server inside the test process, and child processes (a SOCKS5 proxy, a
// tovana-peer server) that are killed and reaped when their object goes.
#include "support/peerprocess.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <vector>

namespace controllertest {

// An HTTP/1.1 server on 127.0.0.1 that answers every request the same way,
// per `mode`, and keeps the request heads it received.
class LocalHttpPeer {
public:
    enum class Mode {
        answer,  // `status` and `body` at once
        silent,  // reads the request, never answers
        large,   // a 200 answer whose body is `largeBytes` long
    };

    LocalHttpPeer();
    ~LocalHttpPeer();

    quint16 port() const { return _server.serverPort(); }
    QString url(const QString &pathAndQuery) const;

    Mode mode = Mode::answer;
    int status = 200;
    QByteArray body = R"({"ip":"192.0.2.44","city":"Hanoi","country":"VN"})";
    qint64 largeBytes = 256 * 1024;
    // When set, answers carry it as their "Location" header.
    QByteArray location;

    // Request heads received, oldest first, as sent (lines joined with "\r\n").
    QList<QByteArray> heads;
    // The value of header `name` (case-insensitive) in head `i`; empty when absent.
    QByteArray header(int i, const QByteArray &name) const;

private:
    void onConnection();

    QTcpServer _server;
    std::vector<QPointer<QTcpSocket>> _sockets;
};

// Child processes (a SOCKS5 proxy, an Xray server) come from the shared test support.
using testsupport::PeerProcess;

}
