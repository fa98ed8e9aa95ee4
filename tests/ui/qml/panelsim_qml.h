#pragma once

#include "account/deviceinfoservice.h"
#include "account/encodeutil.h"
#include "account/httputils.h"
#include "panelsimprocess.h"
#include "storage/appconfig.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <exception>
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
        m_sim.stop();
        tovana::AppConfig::resetInstanceForTests();
    }

    QString error() const { return m_error; }
    int silenceMs() const { return int(kSilence.count()); }

    // Starts the simulator with the JSON configuration at `configUrl` (a
    // file URL), or resets the running one; false with `error` on failure.
    Q_INVOKABLE bool start(const QUrl &configUrl)
    {
        if (m_sim.isRunning())
            return reset();
        QFile file(configUrl.toLocalFile());
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read ") + configUrl.toString());
        auto config = nlohmann::ordered_json::parse(file.readAll().toStdString(), nullptr, false);
        if (!config.is_object())
            return fail(QStringLiteral("not a JSON object: ") + configUrl.toString());
        // Node lists are enciphered and hidden the way this build's client reads them.
        const auto defaults = tovana::AppConfig::defaults();
        config["payloadPassword"] = tovana::EncodeUtil(tovana::EncodeUtil::settingsFrom(defaults)).decode();
        config["hiddenTextTable"] = defaults.hiddenTextTable.toStdString();
        if (!m_sim.start(config))
            return fail(m_sim.error());
        installClient();
        return true;
    }

    // Back to the start configuration: faults, codes and the request log cleared.
    Q_INVOKABLE bool reset()
    {
        if (!control([this] { m_sim.reset(); }))
            return false;
        installClient();
        return true;
    }

    // Forces answers on one path: {path, mode, status, body, times...} (see tools/panel-sim/README.md).
    Q_INVOKABLE bool addFault(const QVariantMap &fault)
    {
        const QByteArray text = QJsonDocument(QJsonObject::fromVariantMap(fault)).toJson(QJsonDocument::Compact);
        return control([this, text] { m_sim.addFault(nlohmann::ordered_json::parse(text.toStdString())); });
    }

    // The requests the simulator received on `path`, oldest first: {method, path, query, headers, body}.
    Q_INVOKABLE QVariantList requestsTo(const QString &path)
    {
        nlohmann::ordered_json all;
        if (!control([this, &all] { all = m_sim.requests(); }))
            return {};
        QVariantList out;
        const QJsonArray requests = QJsonDocument::fromJson(QByteArray::fromStdString(all.dump())).array();
        for (const QJsonValue &request : requests) {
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

    void installClient()
    {
        tovana::AppConfig config = tovana::AppConfig::defaults();
        config.panelBaseUrl = m_sim.baseUrl();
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

    // One control call to the running simulator; false with `error` when it refuses.
    template <typename Call>
    bool control(Call call)
    {
        if (!m_sim.isRunning())
            return fail(QStringLiteral("panel-sim is not running"));
        try {
            call();
            return true;
        } catch (const std::exception &e) {
            return fail(QString::fromUtf8(e.what()));
        }
    }

    panelsim::PanelSimProcess m_sim;
    bool m_clientInstalled = false;
    QString m_error;
};
