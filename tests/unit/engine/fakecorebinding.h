#pragma once

#include "engine/corebinding.h"

#include <QStringList>

#include <stdexcept>

namespace enginetest {

// A core that answers from fields and counts what it was asked.
class FakeCoreBinding : public tovana::CoreBinding {
public:
    QString startResult;             // "" = started
    QString traffic = QStringLiteral("0,0");
    bool trafficThrows = false;
    qint64 delay = 42;
    QStringList startedConfigs;
    int stopCalls = 0;

    QString startCore(const QString &configJson) override
    {
        startedConfigs.append(configJson);
        return startResult;
    }
    void stopCore() override { ++stopCalls; }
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
