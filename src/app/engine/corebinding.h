#pragma once

#include <QString>
#include <QtGlobal>

#include <QCoroTask>

#include <optional>

namespace tovana {

// What the desktop VPN service needs of the core. The product uses
// LibcoreBinding (the core library); tests put a fake in its place.
class CoreBinding {
public:
    virtual ~CoreBinding() = default;

    // Empty: the core runs. Otherwise the reason it did not start.
    virtual QString startCore(const QString &configJson) = 0;
    virtual void stopCore() = 0;
    // "download,upload" byte totals.
    virtual QString getTraffic() = 0;
    // Whether the started core still runs (it may stop on its own: an
    // instance closed by an error, a process gone); none when this binding
    // cannot tell.
    virtual std::optional<bool> isRunning() = 0;
    // Milliseconds, or <= 0 for a failed probe.
    virtual QCoro::Task<qint64> measureOutboundDelay(QString configJson) = 0;
    virtual QCoro::Task<qint64> measureDelay() = 0;
};

}
