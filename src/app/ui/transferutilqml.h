/*
 * Exposes byte formatting to QML as a singleton; each result is exactly what
 * TransferUtil::toHumanReadable returns.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqml.h>

namespace tovana {

// TransferUtil for the screens: `TransferUtil.toHumanReadable(bytes)`.
class TransferUtilQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(TransferUtil)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString toHumanReadable(double bytes) const;
};

}
