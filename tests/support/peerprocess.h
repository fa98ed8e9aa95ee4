#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>

namespace testsupport {

// A peer program for a loopback test (a proxy server, an HTTP server). It is
// killed and reaped when this object goes.
class PeerProcess {
public:
    PeerProcess() = default;
    ~PeerProcess();
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // Starts the program and waits until 127.0.0.1:`port` accepts connections.
    // False (with the program's output in `error()`) when it did not in time.
    bool start(const QString &program, const QStringList &arguments, int port,
               std::chrono::milliseconds limit = std::chrono::seconds(10));
    void stop();
    QString error() const { return m_error; }

    // A port on 127.0.0.1 that nothing listens on right now.
    static int freePort();
    // Whether 127.0.0.1:port accepts a connection within `limit`.
    static bool accepts(int port, std::chrono::milliseconds limit = std::chrono::milliseconds(200));
    // Runs a program to its end (bounded); standard output, or nothing on failure.
    static QByteArray runToEnd(const QString &program, const QStringList &arguments, int *exitCode = nullptr,
                               std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    std::unique_ptr<QProcess> m_process;
    QString m_error;
};

}
