/*
 * Serves a line-based command protocol on a local socket so a separate test process can drive the
 * live QML window. Each connection's complete lines are answered in order by run, which parses one
 * command, acts on the engine's first root window or on the TrayModel, and returns a single line
 * starting with "ok" or "err". Clicks are held back with "err not ready" until InputReadiness
 * reports the item at rest, and clicks and keys are delivered with QTest so they follow the
 * platform's input path.
 */
#include "uidriver.h"

#include "ui/traymodel.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QLocalServer>
#include <QLocalSocket>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace tovana::shell {

namespace {

QQuickWindow *windowOf(QQmlApplicationEngine &engine)
{
    // Only the first root object counts; the result is null when there is none or it is not a
    // QQuickWindow.
    return qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
}

// The last visible item named `name` below `item` (popups live in the
// overlay, after the screens).
QQuickItem *findVisible(QQuickItem *item, const QString &name)
{
    // A hidden item hides its whole subtree, so the search stops there.
    if (!item || !item->isVisible())
        return nullptr;
    QQuickItem *found = item->objectName() == name ? item : nullptr;
    for (QQuickItem *child : item->childItems()) {
        // A later match replaces an earlier one and a descendant replaces its ancestor, so the
        // last match in depth-first child order wins.
        if (QQuickItem *hit = findVisible(child, name))
            found = hit;
    }
    return found;
}

}

UiDriver::UiDriver(QQmlApplicationEngine &engine, TrayModel &tray, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_tray(tray)
    , m_server(new QLocalServer(this))
{
    // Only the current user may connect to the socket.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            // Each socket is deleted once its peer disconnects.
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // Only whole lines are handled; a partial line stays buffered until the next
                // readyRead. Each line's answer is written and flushed before the next line is
                // read.
                while (socket->canReadLine()) {
                    const QString line = QString::fromUtf8(socket->readLine()).trimmed();
                    socket->write(run(line).toUtf8() + '\n');
                    socket->flush();
                }
            });
        }
    });
}

bool UiDriver::listen(const QString &socketPath)
{
    // Removes a socket left by an earlier run, which would otherwise make listen fail.
    QLocalServer::removeServer(socketPath);
    return m_server->listen(socketPath);
}

QString UiDriver::run(const QString &line)
{
    // Empty parts are skipped, so "click  okButton" still has two words; a missing word reads as
    // an empty string through value.
    const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
    const QString command = words.value(0);
    QQuickWindow *window = windowOf(m_engine);
    // pid and tray need no window, so they are answered before the window check.
    if (command == QLatin1String("pid"))
        return QStringLiteral("ok %1").arg(QCoreApplication::applicationPid());
    if (command == QLatin1String("tray")) {
        const QString action = words.value(1);
        if (action == QLatin1String("toggle"))
            m_tray.toggle();
        else if (action == QLatin1String("open"))
            m_tray.open();
        else if (action == QLatin1String("quit"))
            m_tray.quit();
        else
            return QStringLiteral("err unknown tray action");
        return QStringLiteral("ok");
    }
    if (!window)
        return QStringLiteral("err no window");
    // A wrong word count for trigger, key, click or prop falls through to "err unknown command".
    if (command == QLatin1String("trigger") && words.size() == 2) {
        // An Action of the window's menus, as choosing it in the menu does.
        QObject *action = window->findChild<QObject *>(words[1]);
        // An object without an invokable trigger is reported the same way as a missing one.
        if (!action || !QMetaObject::invokeMethod(action, "trigger"))
            return QStringLiteral("err no action ") + words[1];
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("close")) {
        window->close();
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("hide")) {
        window->hide();
        return QStringLiteral("ok");
    }
    if (command == QLatin1String("key") && words.size() == 2) {
        // Through the platform's input path, so that shortcuts see it too.
        QTest::keySequence(window, QKeySequence(words[1]));
        return QStringLiteral("ok");
    }
    if ((command == QLatin1String("click") && words.size() == 2) || (command == QLatin1String("prop") && words.size() == 3)) {
        // Searches from the content item, so only visible items in the window's scene can be
        // found.
        QQuickItem *item = findVisible(window->contentItem(), words[1]);
        if (!item)
            return QStringLiteral("err no visible item ") + words[1];
        if (command == QLatin1String("prop"))
            return QStringLiteral("ok ") + item->property(words[2].toUtf8().constData()).toString();
        if (!item->isEnabled())
            return QStringLiteral("err disabled ") + words[1];
        // The reason comes from whyNotReady; an empty reason is reported as "moving".
        if (!m_readiness.atRest(words[1], item)) {
            const QString why = testsupport::whyNotReady(item);
            return QStringLiteral("err not ready %1: %2").arg(words[1], why.isEmpty() ? QStringLiteral("moving") : why);
        }
        m_readiness.forget(words[1]);
        // The click lands in the item's centre in scene coordinates: a 100 × 40 item at scene (10,
        // 20) is clicked at (60, 40), rounded to whole pixels.
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
        return QStringLiteral("ok");
    }
    return QStringLiteral("err unknown command");
}

}
