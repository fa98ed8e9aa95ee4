#pragma once

#include "frame/toaster.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace tovana {

// The toast of the window's root: it shows what showRequested() carries.
class QmlToaster : public QObject, public Toaster {
    Q_OBJECT
    QML_NAMED_ELEMENT(Toaster)
    QML_SINGLETON

public:
    // The running application's instance.
    static QmlToaster *create(QQmlEngine *, QJSEngine *);

    enum Kind { Err, Info, Success };
    Q_ENUM(Kind)

    // Not default-constructible: QML takes the instance through create().
    explicit QmlToaster(QObject *parent);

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
