/*
 * Decides when a Qt Quick item can take a press, and clicks it then. whyNotReady checks the item
 * and every ancestor for anything that blocks input. InputReadiness::atRest adds a per-key count
 * of consecutive ready looks at an unchanged scene rectangle. waitUntilReady repeats those looks
 * every 25 ms until a deadline, and clickWhenReady clicks the item's centre once the wait
 * succeeds.
 */
#include "support/inputreadiness.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace testsupport {

namespace {

// A StackView (Qt Quick Controls) runs its push, pop and replace
// transitions with `busy` set.
bool isBusyStack(const QQuickItem *item)
{
    return item->inherits("QQuickStackView") && item->property("busy").toBool();
}

}

QString whyNotReady(const QQuickItem *item)
{
    if (!item)
        return QStringLiteral("no item");
    if (!item->window())
        return QStringLiteral("no window");
    if (!item->window()->isExposed())
        return QStringLiteral("the window is not shown");
    if (item->width() <= 0 || item->height() <= 0)
        return QStringLiteral("no size");
    if (!item->isEnabled())
        return QStringLiteral("disabled");
    // The walk starts at the item itself, and the first blocking item on the way up decides the
    // reason given.
    for (const QQuickItem *i = item; i; i = i->parentItem()) {
        if (!i->isVisible())
            return QStringLiteral("hidden");
        if (i->opacity() < 1.0)
            return QStringLiteral("partly transparent (%1)").arg(i->objectName());
        if (i->scale() != 1.0)
            return QStringLiteral("scaled (%1)").arg(i->objectName());
        if (isBusyStack(i))
            return QStringLiteral("a screen transition runs");
    }
    return {};
}

QRectF sceneRectOf(const QQuickItem *item)
{
    return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
}

bool InputReadiness::atRest(const QString &key, const QQuickItem *item)
{
    Look &look = m_looks[key];
    const QRectF rect = sceneRectOf(item);
    const bool ready = whyNotReady(item).isEmpty();
    // The first look compares against a default rectangle, so it yields 0. A second ready look at
    // the same rectangle, e.g. (10,10,50,20) twice, yields 1, which counts as at rest. Any move or
    // any blocker resets the count.
    look.still = ready && rect == look.rect ? look.still + 1 : 0;
    look.rect = rect;
    return look.still >= 1;
}

namespace {

// Between two looks an animation tick (16 ms) has passed for sure.
constexpr int kLookIntervalMs = 25;

}

void handlePostedEvents()
{
    // Handling an event may post another (a continuation resuming another).
    for (int round = 0; round < 3; ++round) {
        // processEvents alone does not deliver deferred deletions, so they are sent explicitly.
        // Three rounds cover chains of posted events up to that depth.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

bool waitUntilReady(const QQuickItem *item, std::chrono::milliseconds limit, QString *why)
{
    InputReadiness readiness;
    // qWait spins the event loop, so the item may be destroyed while waiting; the QPointer then
    // turns null instead of dangling.
    const QPointer<const QQuickItem> watched(item);
    QDeadlineTimer deadline(limit);
    bool ready = false;
    // The assignment keeps the last look's result for the reason reported after the loop.
    while (!(ready = watched && readiness.atRest(QString(), watched)) && !deadline.hasExpired())
        QTest::qWait(kLookIntervalMs);
    if (!ready && why)
        *why = watched ? whyNotReady(watched) : QStringLiteral("the item went away");
    // An empty reason with no success means the item was ready but its rectangle changed between
    // looks.
    if (!ready && why && why->isEmpty())
        *why = QStringLiteral("still moving");
    return ready;
}

bool clickWhenReady(QQuickWindow *window, QQuickItem *item, std::chrono::milliseconds limit, QString *why)
{
    if (!window || !waitUntilReady(item, limit, why))
        return false;
    // Scene coordinates of a QQuickWindow's content are the window coordinates that mouseClick
    // expects.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

}
