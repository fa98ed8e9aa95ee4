/*
 * Follows wake-ups and network changes while connected. follow() runs followNetwork, folds events
 * that arrive meanwhile into one more pass, then opens recovery and asks the health watch for an
 * immediate probe. onProbed(), fed by each health probe, ends recovery once a probe passes, or
 * else restarts the core once and probes again.
 */
#include "engine/connectionkeeper.h"

#include "engine/enginelog.h"

namespace tovana {

ConnectionKeeper::ConnectionKeeper(Actions actions, std::shared_ptr<ConnectionHealth> health, QObject *parent)
    : QObject(parent)
    , m_actions(std::move(actions))
    , m_health(std::move(health))
{
    // Every probe result arrives here, but onProbed acts only while recovery is open after a
    // followed event.
    connect(m_health.get(), &ConnectionHealth::probed, this, [this](qint64 delayMs) { onProbed(delayMs); });
}

ConnectionKeeper::~ConnectionKeeper()
{
    *m_alive = false;
}

void ConnectionKeeper::watch(NetworkEvents *source)
{
    connect(source, &NetworkEvents::resumed, this, &ConnectionKeeper::onResumed);
    connect(source, &NetworkEvents::networkChanged, this, &ConnectionKeeper::onNetworkChanged);
}

void ConnectionKeeper::onResumed()
{
    follow(QStringLiteral("Resumed from sleep"));
}

void ConnectionKeeper::onNetworkChanged(const QString &what)
{
    follow(QStringLiteral("Network changed (%1)").arg(what));
}

QCoro::Task<void> ConnectionKeeper::follow(QString why)
{
    if (!m_actions.connected || !m_actions.connected())
        co_return;
    // Only the latest reason is kept: two events during one pass yield a single extra pass, with
    // the second reason.
    if (m_following) {
        m_pending = why;
        co_return;
    }
    // The shared flag outlives the keeper, so after each await the coroutine can tell whether it
    // was destroyed.
    const std::shared_ptr<bool> alive = m_alive;
    m_following = true;
    while (true) {
        if (m_actions.followNetwork)
            co_await m_actions.followNetwork(why);
        if (!*alive)
            co_return;
        if (m_pending.isEmpty())
            break;
        why = std::exchange(m_pending, QString());
    }
    m_following = false;
    // The connection may have dropped during followNetwork; then nothing is probed or signalled.
    if (!m_actions.connected())
        co_return;
    m_recovering = true;
    m_restarted = false;
    emit followed(why);
    m_health->checkNow(why);
}

QCoro::Task<void> ConnectionKeeper::onProbed(qint64 delayMs)
{
    if (!m_recovering)
        co_return;
    if (delayMs > 0 || m_restarted || !m_actions.connected()) {
        // Back, or no better after a restart: the health watch goes on alone.
        m_recovering = false;
        co_return;
    }
    // Set before restarting, so a probe that still fails afterwards ends recovery instead of
    // restarting again.
    m_restarted = true;
    ++m_coreRestarts;
    const std::shared_ptr<bool> alive = m_alive;
    const bool running = m_actions.restartCore ? co_await m_actions.restartCore() : false;
    if (!*alive)
        co_return;
    if (!running) {
        m_recovering = false;
        co_return;
    }
    m_health->checkNow(QStringLiteral("the core started again"));
}

}
