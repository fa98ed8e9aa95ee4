#pragma once

#include "engine/corebinding.h"

#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>

#include <nlohmann/json.hpp>

#include <memory>

#include <stdexcept>

namespace enginetest {

// The HTTP inbound port of a core configuration; 0 when there is none.
inline int httpInboundPort(const QString &configJson)
{
    try {
        const auto config = nlohmann::ordered_json::parse(configJson.toStdString());
        for (const auto &inbound : config.at("inbounds"))
            if (inbound.value("protocol", std::string()) == "http")
                return inbound.value("port", 0);
    } catch (const std::exception &) {
    }
    return 0;
}

// A core that answers from fields and counts what it was asked.
class FakeCoreBinding : public tovana::CoreBinding {
public:
    // Listen on the HTTP inbound while "running", as a real core does; die()
    // stops listening as a killed core would.
    bool listens = false;
    std::unique_ptr<QTcpServer> httpInbound;
    // Whether the started core runs, as its owner tells.
    bool running = false;
    void die()
    {
        running = false;
        httpInbound.reset();
    }

    QString startResult;             // "" = started
    QString traffic = QStringLiteral("0,0");
    bool trafficThrows = false;
    qint64 delay = 42;
    QStringList startedConfigs;
    int stopCalls = 0;

    QString startCore(const QString &configJson) override
    {
        startedConfigs.append(configJson);
        running = startResult.isEmpty();
        if (startResult.isEmpty() && listens) {
            httpInbound = std::make_unique<QTcpServer>();
            httpInbound->listen(QHostAddress::LocalHost, static_cast<quint16>(httpInboundPort(configJson)));
        }
        return startResult;
    }
    void stopCore() override
    {
        ++stopCalls;
        running = false;
        httpInbound.reset();
    }
    std::optional<bool> isRunning() override { return running; }
    QString getTraffic() override
    {
        if (trafficThrows)
            throw std::runtime_error("stats unavailable");
        return traffic;
    }
    QCoro::Task<qint64> measureOutboundDelay(QString) override { co_return delay; }
    QCoro::Task<qint64> measureDelay() override { co_return delay; }
};

}
