#pragma once

#include "account/deviceinfoservice.h"
#include "account/encodeutil.h"
#include "account/httputils.h"
#include "storage/appconfig.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <chrono>
#include <memory>

// The panel simulator (bin/panel-sim) as QML tests see it, singleton
// `PanelSim`: start(configUrl) runs it on a free port of 127.0.0.1 and points
// the client at it (configuration and HTTP client, with a short wait for a
// silent panel); the control calls force faults and read what it received.
// Every wait is bounded.
class PanelSimQml : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // How long the client waits for a panel that stays silent (the "timeout" fault).
    Q_PROPERTY(int silenceMs READ silenceMs CONSTANT)

public:
    using QObject::QObject;

    ~PanelSimQml() override
    {
        // Requests may still be awaited on the client: its HTTP instance stays.
        stopProcess();
        tovana::AppConfig::resetInstanceForTests();
    }

    QString error() const { return m_error; }
    int silenceMs() const { return int(kSilence.count()); }

    // Starts the simulator with the JSON configuration at `configUrl` (a
    // file URL), or resets the running one; false with `error` on failure.
    Q_INVOKABLE bool start(const QUrl &configUrl)
    {
        if (m_process && m_process->state() == QProcess::Running)
            return reset();
        QFile file(configUrl.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read ") + configUrl.toString());
        QJsonObject config = QJsonDocument::fromJson(file.readAll()).object();
        // Node lists are enciphered and hidden the way this build's client reads them.
        const auto defaults = tovana::AppConfig::defaults();
        config[QStringLiteral("payloadPassword")] = QString::fromStdString(
            tovana::EncodeUtil(tovana::EncodeUtil::settingsFrom(defaults)).decode());
        config[QStringLiteral("hiddenTextTable")] = defaults.hiddenTextTable;
        if (!m_dir.isValid())
            return fail(QStringLiteral("no temporary directory"));
        QFile out(m_dir.filePath(QStringLiteral("panel.json")));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(QStringLiteral("cannot write the configuration"));
        out.write(QJsonDocument(config).toJson(QJsonDocument::Compact));
        out.close();

        const QString binary = binaryPath();
        if (!QFile::exists(binary))
            return fail(QStringLiteral("panel-sim is not built: ") + binary);
        m_process = std::make_unique<QProcess>();
        m_process->start(binary, {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--config"),
                                  out.fileName(), QStringLiteral("--exit-with-parent")});
        QDeadlineTimer deadline(std::chrono::seconds(10));
        QByteArray printed;
        while (!deadline.hasExpired() && m_port == 0) {
            if (m_process->state() == QProcess::NotRunning && !m_process->waitForStarted(0))
                break;
            m_process->waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 200)));
            printed += m_process->readAllStandardOutput();
            const qsizetype at = printed.indexOf("PANEL_SIM_PORT=");
            const qsizetype end = at < 0 ? -1 : printed.indexOf('\n', at);
            if (end > at)
                m_port = quint16(printed.mid(at + 15, end - at - 15).trimmed().toUInt());
        }
        if (m_port == 0) {
            const QString why = QString::fromLocal8Bit(m_process->readAllStandardError()).trimmed();
            stopProcess();
            return fail(QStringLiteral("panel-sim did not report its port: ") + why);
        }
        installClient();
        return true;
    }

    // Back to the start configuration: faults, codes and the request log cleared.
    Q_INVOKABLE bool reset()
    {
        if (!control("POST", "_sim/reset"))
            return false;
        installClient();
        return true;
    }

    // Forces answers on one path: {path, mode, status, body, times...} (see tools/panel-sim/README.md).
    Q_INVOKABLE bool addFault(const QVariantMap &fault)
    {
        return control("POST", "_sim/faults", QJsonDocument(QJsonObject::fromVariantMap(fault)).toJson());
    }

    // The requests the simulator received on `path`, oldest first: {method, path, query, headers, body}.
    Q_INVOKABLE QVariantList requestsTo(const QString &path)
    {
        QByteArray body;
        if (!control("GET", "_sim/requests", {}, &body))
            return {};
        QVariantList out;
        const QJsonArray all = QJsonDocument::fromJson(body).array();
        for (const QJsonValue &request : all) {
            if (request[QStringLiteral("path")].toString() == path)
                out.append(request.toObject().toVariantMap());
        }
        return out;
    }

signals:
    void errorChanged();

private:
    static constexpr std::chrono::milliseconds kSilence{700};

    // A fixed computer, so that the device headers never depend on the machine running the tests.
    class FixedDevice : public tovana::DeviceInfoService {
    public:
        QCoro::Task<QString> computerName() override { co_return QStringLiteral("Test Desktop"); }
        QCoro::Task<QString> platformUuid() override { co_return QStringLiteral("11111111-2222-3333-4444-555555555555"); }
        QCoro::Task<QString> modelIdentifier() override { co_return QStringLiteral("Desktop1,1"); }
        QString systemName() override { return QStringLiteral("Linux"); }
        QCoro::Task<QString> osRelease() override { co_return QStringLiteral("6.1"); }
        QString appVersion() override { return QStringLiteral("1.0.0"); }
    };

    static QString binaryPath()
    {
        const QString dir = qEnvironmentVariable("TOVANA_BINARY_DIR");
        if (!dir.isEmpty())
            return dir + QStringLiteral("/bin/panel-sim");
        // Programs of a build share <build>/bin.
        return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("panel-sim"));
    }

    void installClient()
    {
        tovana::AppConfig config = tovana::AppConfig::defaults();
        config.panelBaseUrl = QStringLiteral("http://127.0.0.1:%1").arg(m_port);
        tovana::AppConfig::setInstanceForTests(config);
        if (!m_clientInstalled) {
            tovana::HttpUtils::Options options;
            options.connectTimeout = std::chrono::seconds(3);
            options.inactivityTimeout = kSilence;
            tovana::HttpUtils::setInstance(
                std::make_unique<tovana::HttpUtils>(options, std::make_shared<FixedDevice>()));
            m_clientInstalled = true;
        }
    }

    bool fail(const QString &why)
    {
        m_error = why;
        emit errorChanged();
        return false;
    }

    // One blocking request to a control endpoint; true on status 200.
    bool control(const char *method, const char *path, const QByteArray &body = {}, QByteArray *answer = nullptr)
    {
        if (m_port == 0)
            return fail(QStringLiteral("panel-sim is not running"));
        QTcpSocket socket;
        QDeadlineTimer deadline(std::chrono::seconds(5));
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_port);
        if (!socket.waitForConnected(int(deadline.remainingTime())))
            return fail(QStringLiteral("panel-sim does not accept connections"));
        QByteArray head = QByteArray(method) + " /" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
            + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        socket.write(head + body);
        QByteArray raw;
        while (!deadline.hasExpired()) {
            if (socket.bytesAvailable() == 0
                && !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                break;
            raw += socket.readAll();
            const qsizetype split = raw.indexOf("\r\n\r\n");
            if (split < 0)
                continue;
            const QByteArray headers = raw.left(split).toLower();
            const qsizetype at = headers.indexOf("content-length:");
            qsizetype length = 0;
            if (at >= 0) {
                const qsizetype end = headers.indexOf("\r\n", at);
                length = headers.mid(at + 15, end < 0 ? -1 : end - at - 15).trimmed().toLongLong();
            }
            if (raw.size() - split - 4 < length)
                continue;
            const int status = raw.mid(9, 3).toInt();
            if (answer)
                *answer = raw.mid(split + 4, length);
            if (status != 200)
                return fail(QStringLiteral("panel-sim refused %1: %2").arg(QString::fromLatin1(path)).arg(status));
            return true;
        }
        return fail(QStringLiteral("panel-sim did not answer ") + QString::fromLatin1(path));
    }

    void stopProcess()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(3000)) {
                m_process->kill();
                m_process->waitForFinished(3000);
            }
        }
        m_process.reset();
        m_port = 0;
    }

    std::unique_ptr<QProcess> m_process;
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    bool m_clientInstalled = false;
    QString m_error;
};
