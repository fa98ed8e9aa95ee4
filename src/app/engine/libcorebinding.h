/*
 * Declares the CoreBinding the product uses, backed by the core library. shared() gives the single
 * instance that LibcoreDesktopService::core() falls back to when no core was injected.
 */
#pragma once

#include "engine/corebinding.h"

#include <memory>

namespace tovana {

// The core as the core library serves it (LibcoreFfi).
class LibcoreBinding : public CoreBinding {
public:
    QString startCore(const QString &configJson) override;
    void stopCore() override;
    QString getTraffic() override;
    std::optional<bool> isRunning() override;
    QCoro::Task<qint64> measureOutboundDelay(QString configJson) override;
    QCoro::Task<qint64> measureDelay() override;

    static std::shared_ptr<CoreBinding> shared();
};

}
