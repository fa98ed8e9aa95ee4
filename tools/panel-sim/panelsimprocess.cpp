/*
 * Starts the simulator as a child process and talks to it over plain HTTP on the loopback address.
 * start writes the configuration to a temporary file, launches the binary on port 0 and reads its
 * standard output until it prints its port and control token; stop terminates the child and clears
 * the port. request sends one raw HTTP/1.1 request over a blocking socket and parses only the
 * status and a body sized by Content-Length. The control helpers add the stored token to each
 * request and turn any non-200 answer into an exception.
 */
#include "panelsimprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpSocket>

#include <stdexcept>

#ifndef PANELSIM_BUILT_BINARY
// Empty unless the build defines it. defaultBinary then returns an empty path unless the
// environment variable points to an existing binary.
#define PANELSIM_BUILT_BINARY ""
#endif

namespace panelsim {

PanelSimProcess::PanelSimProcess() = default;

// Destruction stops the child, terminating it if it is still running.
PanelSimProcess::~PanelSimProcess()
{
    stop();
}

// The environment directory is used only when the binary actually exists there; otherwise the
// build-time path is returned without checking it.
QString PanelSimProcess::defaultBinary()
{
    const QString dir = qEnvironmentVariable("TOVANA_BINARY_DIR");
    if (!dir.isEmpty() && QFile::exists(dir + QStringLiteral("/bin/panel-sim")))
        return dir + QStringLiteral("/bin/panel-sim");
    return QStringLiteral(PANELSIM_BUILT_BINARY);
}

// Any earlier child is stopped first, so one object runs at most one simulator at a time.
bool PanelSimProcess::start(const nlohmann::ordered_json &config, std::chrono::milliseconds timeout, QString binary)
{
    stop();
    _error.clear();
    if (binary.isEmpty())
        binary = defaultBinary();
    if (!_dir.isValid()) {
        _error = QStringLiteral("no temporary directory");
        return false;
    }
    // Each start rewrites the file in the same temporary directory, which lives as long as this
    // object.
    const QString configPath = _dir.filePath(QStringLiteral("panel.json"));
    QFile file(configPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        _error = QStringLiteral("cannot write the configuration");
        return false;
    }
    file.write(QByteArray::fromStdString(config.dump()));
    file.close();

    _process = std::make_unique<QProcess>();
    _process->setProcessChannelMode(QProcess::SeparateChannels);
    // The write channel stays open: when this process ends, the simulator
    // sees end of file and ends too.
    _process->start(binary, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--config"), configPath,
                             QStringLiteral("--exit-with-parent")});
    QDeadlineTimer deadline(timeout);
    QByteArray out;
    // Waits up to 200 ms at a time for output and accumulates it, looking for a complete
    // "PANEL_SIM_PORT=" line. The loop ends early when the child is not running or the port line
    // is malformed.
    while (!deadline.hasExpired()) {
        // A child that is neither running nor starting has failed to launch or has exited, so
        // waiting on it any longer cannot help.
        if (_process->state() == QProcess::NotRunning && !_process->waitForStarted(0))
            break;
        _process->waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 200)));
        out += _process->readAllStandardOutput();
        // The port line counts only once its newline has arrived, so a port split across two reads
        // is never parsed half-read.
        const qsizetype at = out.indexOf("PANEL_SIM_PORT=");
        const qsizetype end = at < 0 ? -1 : out.indexOf('\n', at);
        if (end > at) {
            bool ok = false;
            // 15 and 16 are the lengths of "PANEL_SIM_PORT=" and "PANEL_SIM_TOKEN=". For example,
            // "PANEL_SIM_PORT=8123\n" gives 8123 after trimming.
            const uint port = out.mid(at + 15, end - at - 15).trimmed().toUInt(&ok);
            const qsizetype tokenAt = out.indexOf("PANEL_SIM_TOKEN=");
            const qsizetype tokenEnd = tokenAt < 0 ? -1 : out.indexOf('\n', tokenAt);
            // A complete port line with a bad value, or with no complete token line already read,
            // ends the wait as a failure instead of reading more.
            if (ok && port > 0 && port < 65536 && tokenEnd > tokenAt) {
                _port = quint16(port);
                _token = out.mid(tokenAt + 16, tokenEnd - tokenAt - 16).trimmed().toStdString();
                return true;
            }
            break;
        }
        if (_process->state() == QProcess::NotRunning)
            break;
    }
    // The child's standard error is attached to the message, and the child is stopped afterwards.
    _error = QStringLiteral("panel-sim did not report its port: ")
        + QString::fromLocal8Bit(_process->readAllStandardError()).trimmed();
    stop();
    return false;
}

// Asks the child to terminate, kills it if it has not finished within 3 s, and then waits up to 3
// s more.
void PanelSimProcess::stop()
{
    if (_process) {
        if (_process->state() != QProcess::NotRunning) {
            _process->terminate();
            if (!_process->waitForFinished(3000)) {
                _process->kill();
                _process->waitForFinished(3000);
            }
        }
        _process.reset();
    }
    _port = 0;
}

bool PanelSimProcess::isRunning() const
{
    return _process && _process->state() == QProcess::Running;
}

QString PanelSimProcess::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(_port);
}

// Opens one connection per call and sends Connection: close. A single deadline covers connecting,
// sending and reading together.
PanelSimProcess::Answer PanelSimProcess::request(const std::string &method, const std::string &path,
                                                 const std::string &body, const std::vector<std::string> &headers,
                                                 std::chrono::milliseconds timeout) const
{
    Answer answer;
    QTcpSocket socket;
    QDeadlineTimer deadline(timeout);
    socket.connectToHost(QStringLiteral("127.0.0.1"), _port);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return answer;
    // Content-Type is always application/json and Content-Length is the body size. The caller's
    // extra header lines follow, each ended with CRLF.
    std::string head = method + " /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
        + "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
    for (const auto &line : headers)
        head += line + "\r\n";
    head += "\r\n";
    socket.write(QByteArray::fromStdString(head + body));
    QByteArray raw;
    while (!deadline.hasExpired()) {
        // Data already buffered is read without waiting. Otherwise the wait is kept at 1 ms or
        // more, and no further data before the deadline ends the loop.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
            break;
        raw += socket.readAll();
        // Nothing is parsed until the blank line that ends the headers has arrived.
        const qsizetype split = raw.indexOf("\r\n\r\n");
        if (split < 0)
            continue;
        const QByteArray headers = raw.left(split).toLower();
        // The headers are lower-cased so the Content-Length search ignores case. A reply without
        // that header counts as having an empty body.
        const qsizetype lengthAt = headers.indexOf("content-length:");
        qsizetype length = 0;
        if (lengthAt >= 0) {
            const qsizetype lineEnd = headers.indexOf("\r\n", lengthAt);
            length = headers.mid(lengthAt + 15, lineEnd < 0 ? -1 : lineEnd - lengthAt - 15).trimmed().toLongLong();
        }
        // The reply is complete once the bytes after the blank line reach the length. The status
        // is the three characters after "HTTP/1.1 ", at offset 9; for example, "HTTP/1.1 404 Not
        // Found" gives 404.
        if (raw.size() - split - 4 >= length) {
            answer.status = raw.mid(9, 3).toInt();
            answer.body = raw.mid(split + 4, length).toStdString();
            break;
        }
    }
    // If the deadline passes first, as happens with the Truncated or Timeout faults, the status
    // stays 0 and the body stays empty.
    return answer;
}

// Sends the token header. Anything but a 200 throws with the path, status and body, and a 200 body
// that is not JSON throws from the parser.
nlohmann::ordered_json PanelSimProcess::controlJson(const std::string &method, const std::string &path,
                                                    const std::string &body) const
{
    const Answer a = request(method, path, body, {"X-Sim-Token: " + _token});
    if (a.status != 200)
        throw std::runtime_error("panel-sim refused " + path + ": " + std::to_string(a.status) + " " + a.body);
    return nlohmann::ordered_json::parse(a.body);
}

void PanelSimProcess::addFault(const nlohmann::ordered_json &fault) const
{
    controlJson("POST", "_sim/faults", fault.dump());
}

void PanelSimProcess::clearFaults() const
{
    controlJson("POST", "_sim/faults/clear");
}

void PanelSimProcess::setConfig(const nlohmann::ordered_json &config) const
{
    controlJson("POST", "_sim/config", config.dump());
}

void PanelSimProcess::reset() const
{
    controlJson("POST", "_sim/reset");
}

nlohmann::ordered_json PanelSimProcess::requests() const
{
    return controlJson("GET", "_sim/requests");
}

void PanelSimProcess::clearRequests() const
{
    controlJson("POST", "_sim/requests/clear");
}

nlohmann::ordered_json PanelSimProcess::sentCodes() const
{
    return controlJson("GET", "_sim/codes");
}

}
