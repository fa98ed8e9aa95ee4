#pragma once

#include "frame/toaster.h"

#include <QObject>

namespace tovana {

// The toast of the window's root: it shows what showRequested() carries.
class QmlToaster : public QObject, public Toaster {
    Q_OBJECT

public:
    enum Kind { Err, Info, Success };
    Q_ENUM(Kind)

    explicit QmlToaster(QObject *parent = nullptr);

    void showToast(const QString &text, ToastType type = ToastType::info,
                   std::chrono::milliseconds duration = std::chrono::seconds(3),
                   std::optional<int> maxLines = std::nullopt) override;
    void dismiss() override;

    // For screens: kind as above, duration in milliseconds, maxLines 0 for the default.
    Q_INVOKABLE void show(const QString &text, tovana::QmlToaster::Kind kind = Info,
                          int durationMs = 3000, int maxLines = 0);
    Q_INVOKABLE void hide() { dismiss(); }

signals:
    // maxLines is already resolved: never 0.
    void showRequested(const QString &text, tovana::QmlToaster::Kind kind, int durationMs, int maxLines);
    void dismissRequested();
};

}
