/*
 * Turns a watched controller's connection events into desktop notifications while the user is not
 * looking at the window. watch finds the controller's signals by name, so any object with matching
 * signatures works. The handlers check whether the event was already told and whether the window
 * is attended, and send masks both texts before the sink and the notified signal receive them.
 * watch clears the loss and automatic-connect flags, and setConnected(true) clears only the loss
 * flag.
 */
#include "ui/notifier.h"

#include "storage/logmask.h"

#include "engine/connectionhealth.h"
#include "frame/s.h"
#include "ui/messagecatalogue.h"

#include <QLoggingCategory>
#include <QMetaMethod>
#include <QWindow>

namespace tovana {

namespace {

Q_LOGGING_CATEGORY(lcNotifier, "tovana.ui.notifier")

// Connects `sender`'s signal `signature` to `receiver`'s `slot`; none when
// the sender has no such signal.
QMetaObject::Connection connectByName(QObject *sender, const char *signature, QObject *receiver, const char *slot)
{
    const QMetaObject *meta = sender->metaObject();
    // Both strings are normalised, so spellings such as "const QString &" match the stored
    // signature.
    const int signalIndex = meta->indexOfSignal(QMetaObject::normalizedSignature(signature).constData());
    const int slotIndex = receiver->metaObject()->indexOfSlot(QMetaObject::normalizedSignature(slot).constData());
    // A missing signal or slot gives an empty connection, which a later disconnect in watch takes
    // without effect.
    if (signalIndex < 0 || slotIndex < 0) {
        qCDebug(lcNotifier) << "No signal" << signature << "on" << meta->className();
        return {};
    }
    return QObject::connect(sender, meta->method(signalIndex), receiver,
                            receiver->metaObject()->method(slotIndex));
}

}

Notifier::Notifier(QObject *parent)
    : QObject(parent)
{
}

Notifier::~Notifier() = default;

void Notifier::setWindow(QWindow *window)
{
    // The QPointer makes a destroyed window read as null, which windowAttended treats as not
    // attended.
    QPointer<QWindow> guarded(window);
    m_attended = [guarded] { return windowAttended(guarded.data()); };
}

bool Notifier::windowAttended(const QWindow *window)
{
    return window && window->isVisible() && window->isActive()
        && !(window->windowStates() & Qt::WindowMinimized);
}

void Notifier::watch(QObject *controller)
{
    // Watching the same controller again keeps its connections and its told flags.
    if (controller == m_watched)
        return;
    disconnect(m_lostConnection);
    disconnect(m_autoConnection);
    disconnect(m_healthConnection);
    disconnect(m_failoverConnection);
    m_watched = controller;
    // A new controller's automatic connect and loss count as fresh events.
    m_autoTold = false;
    m_lossTold = false;
    if (!controller)
        return;
    m_lostConnection = connectByName(controller, "connectionLost(QString)", this, "onConnectionLost(QString)");
    m_autoConnection = connectByName(controller, "autoConnectFailed(QString)", this, "onAutoConnectFailed(QString)");
    m_healthConnection = connectByName(controller, "healthTrouble(int)", this, "onHealthTrouble(int)");
    m_failoverConnection = connectByName(controller, "failedOver(QString)", this, "onFailedOver(QString)");
}

void Notifier::setConnected(bool connected)
{
    if (connected)
        m_lossTold = false;
}

bool Notifier::attended() const
{
    // With no attended function, every event counts as unattended and may be notified.
    return m_attended && m_attended();
}

void Notifier::onConnectionLost(const QString &message)
{
    if (m_lossTold)
        return;
    // The event is told once, whether or not the window showed it.
    m_lossTold = true;
    if (attended())
        return;
    // For example, "  timeout  " becomes the body "timeout", while a blank or whitespace-only
    // message falls back to the catalogue body.
    const QString body = message.trimmed().isEmpty()
        ? AddedMessages::message(AddedMessages::Key::notifyConnectionLostBody)
        : message.trimmed();
    send(AddedMessages::message(AddedMessages::Key::notifyConnectionLostTitle), body);
}

void Notifier::onAutoConnectFailed(const QString &message)
{
    if (m_autoTold)
        return;
    m_autoTold = true;
    if (attended())
        return;
    const QString body = message.trimmed().isEmpty()
        ? AddedMessages::message(AddedMessages::Key::notifyAutoConnectFailedBody)
        : message.trimmed();
    send(AddedMessages::message(AddedMessages::Key::notifyAutoConnectFailedTitle), body);
}

// No flag limits this handler or onFailedOver: every call made while unattended sends a
// notification.
void Notifier::onHealthTrouble(int state)
{
    if (attended())
        return;
    // Any state other than noTraffic is reported as unstable.
    send(AddedMessages::message(AddedMessages::Key::notifyHealthTitle),
         state == int(ConnectionHealth::State::noTraffic) ? S::of().healthNoTraffic() : S::of().healthUnstable());
}

void Notifier::onFailedOver(const QString &serverName)
{
    if (attended())
        return;
    send(AddedMessages::message(AddedMessages::Key::notifyHealthTitle), S::of().failedOverTo().arg(serverName));
}

void Notifier::send(const QString &title, const QString &body)
{
    // Without a sink nothing is sent and notified is not emitted.
    if (!m_sink)
        return;
    // A notification stays on the desktop (and in its history): masked as the log.
    const QString maskedTitle = LogMask::apply(title);
    const QString maskedBody = LogMask::apply(body);
    // The sink and notified receive the same masked texts.
    m_sink->notify(maskedTitle, maskedBody);
    emit notified(maskedTitle, maskedBody);
}

}
