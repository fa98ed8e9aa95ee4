#pragma once

#include "support/inputreadiness.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QEvent>

#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <chrono>

// The QML tests' side of testsupport::waitUntilReady, singleton `InputReady`:
// UiTestCase.click() waits through it before it presses.
class InputReadyQml : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Waits until `item` can take a press; "" then, or what kept it from
    // doing so within `ms` milliseconds.
    Q_INVOKABLE QString waitUntilReady(QQuickItem *item, int ms) const
    {
        QString why;
        if (!testsupport::waitUntilReady(item, std::chrono::milliseconds(ms), &why))
            return why.isEmpty() ? QStringLiteral("not ready") : why;
        return {};
    }

    // Handles every event already posted (queued calls, coroutine
    // continuations, deferred deletions), without waiting for any timer: what
    // a press or key set off without a timer has happened afterwards.
    Q_INVOKABLE void handlePostedEvents() const { testsupport::handlePostedEvents(); }

    // Deletes `object` and waits until it is gone (within `ms` milliseconds).
    Q_INVOKABLE bool destroyAndWait(QObject *object, int ms) const
    {
        const QPointer<QObject> watched(object);
        if (watched)
            watched->deleteLater();
        return testsupport::waitUntil([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return watched.isNull();
        }, std::chrono::milliseconds(ms));
    }
};
