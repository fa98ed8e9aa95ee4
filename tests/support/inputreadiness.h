#pragma once

// Input that lands only where it can be taken: a test presses an item once
// the item can take the press (shown, enabled, fully opaque, no screen
// transition running around it, and at rest where it stands), never after a
// fixed pause. Shared by the C++ UI tests, the QML tests (through
// InputReadyQml) and the driver of the driven program.

#include <QHash>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <chrono>

class QQuickItem;
class QQuickWindow;

namespace testsupport {

// What keeps `item` from taking a press now, or an empty text when nothing
// does: not shown (itself or an ancestor), disabled, partly transparent or
// scaled (an entering or leaving screen, sheet or dialog), a StackView around
// it in transition, no window, or no size.
QString whyNotReady(const QQuickItem *item);

// Where `item` stands in its window.
QRectF sceneRectOf(const QQuickItem *item);

// Looks at items over time: an item is at rest once it was ready and stood
// at the same place at this look and the one before.
class InputReadiness {
public:
    // Ready now, and where it stood at the previous look of the same key.
    bool atRest(const QString &key, const QQuickItem *item);
    // Starts the key's looks over (the item took its press).
    void forget(const QString &key) { m_looks.remove(key); }

private:
    struct Look {
        QRectF rect;
        int still = 0;
    };
    QHash<QString, Look> m_looks;
};

// Handles every event already posted (queued calls, coroutine continuations,
// deferred deletions), without waiting for any timer: what an input set off
// without a timer has happened afterwards.
void handlePostedEvents();

// (testsupport::waitUntil in testsupport.h waits for any other state.)

// Waits until `item` is at rest (InputReadiness); false, with the reason in
// `why` when given, when `limit` passed first.
bool waitUntilReady(const QQuickItem *item, std::chrono::milliseconds limit = std::chrono::seconds(10),
                    QString *why = nullptr);

// A left click in the middle of `item` once it is at rest. False (and no
// click) when it never came to rest within `limit`.
bool clickWhenReady(QQuickWindow *window, QQuickItem *item,
                    std::chrono::milliseconds limit = std::chrono::seconds(10), QString *why = nullptr);

}
