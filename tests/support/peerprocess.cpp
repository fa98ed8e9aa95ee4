/*
 * Runs a peer program for loopback tests through a QProcess that this object owns. start replaces
 * any earlier child and polls accepts until the port answers or the child exits. freePort, accepts
 * and runToEnd are stateless helpers.
 */
#include "support/peerprocess.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace testsupport {

PeerProcess::~PeerProcess()
{
    stop();
}

void PeerProcess::stop()
{
    if (!m_process)
        return;
    // A polite terminate comes first and a kill follows after 3 s, so stopping can take up to
    // about 6 s.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    m_process.reset();
}

bool PeerProcess::start(const QString &program, const QStringList &arguments, int port, std::chrono::milliseconds limit)
{
    stop();
    m_process = std::make_unique<QProcess>();
    // Merging the channels lets the failure message below carry both standard output and standard
    // error.
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(5000)) {
        m_error = program + QStringLiteral(" did not start: ") + m_process->errorString();
        return false;
    }
    const QDeadlineTimer deadline(limit);
    // Each pass can take up to 200 ms to connect plus 20 ms of sleep, so the wait may run slightly
    // past `limit`.
    while (!deadline.hasExpired()) {
        if (m_process->state() == QProcess::NotRunning)
            break;
        if (accepts(port))
            return true;
        QThread::msleep(20);
    }
    m_error = program + QStringLiteral(" is not listening on ") + QString::number(port) + QStringLiteral(": ")
              + QString::fromLocal8Bit(m_process->readAll());
    return false;
}

int PeerProcess::freePort()
{
    QTcpServer server;
    // Port 0 makes the system pick a free port; if listen fails, serverPort gives 0. The port is
    // released when `server` goes out of scope.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

bool PeerProcess::accepts(int port, std::chrono::milliseconds limit)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
    const bool ok = socket.waitForConnected(static_cast<int>(limit.count()));
    // abort drops the connection at once, without waiting for a graceful close.
    socket.abort();
    return ok;
}

QByteArray PeerProcess::runToEnd(const QString &program, const QStringList &arguments, int *exitCode,
                                 std::chrono::milliseconds limit)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return {};
    if (!process.waitForFinished(static_cast<int>(limit.count()))) {
        process.kill();
        process.waitForFinished(3000);
        return {};
    }
    // A crash reports -1; on a failed start or a timeout, `exitCode` is left untouched.
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

}
