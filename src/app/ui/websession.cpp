/*
 * Gives web views a shared profile made from SessionProfile.qml, one per session. profileFor()
 * makes the profile on first use and records which profile each view holds. The session-end signal
 * moves the current profile to a retired list. dropUnused() then deletes each retired profile that
 * no remembered view still maps to, both at session end and whenever a view is destroyed.
 */
#include "ui/websession.h"

#include "frame/framelog.h"
#include "frame/sessionend.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

namespace tovana {

WebSession::WebSession(QObject *parent)
    : QObject(parent)
{
    connect(&SessionEnd::Notifier::instance(), &SessionEnd::Notifier::ended, this, &WebSession::endSession);
}

QObject *WebSession::profileFor(QObject *view)
{
    QQmlEngine *engine = view ? qmlEngine(view) : nullptr;
    if (!engine)
        return nullptr;
    // Only one profile is made per session. Later views get the same object until endSession()
    // clears m_current.
    if (!m_current) {
        const QQmlContext *context = qmlContext(view);
        QQmlComponent maker(engine, context->resolvedUrl(QUrl(QStringLiteral("SessionProfile.qml"))));
        QObject *profile = maker.create(engine->rootContext());
        if (!profile) {
            qCWarning(lcFrame).noquote() << "Web page: no session profile:" << maker.errorString();
            return nullptr;
        }
        // C++ ownership stops the JavaScript collector from deleting the profile under live pages.
        // Parenting to this bounds its lifetime.
        QQmlEngine::setObjectOwnership(profile, QQmlEngine::CppOwnership);
        profile->setParent(this);
        m_current = profile;
        ++m_made;
    }
    // The destroyed hook is connected only once per view. A repeat call just remaps the view to
    // the current profile.
    if (!m_views.contains(view))
        connect(view, &QObject::destroyed, this, [this, view] { viewGone(view); });
    m_views.insert(view, m_current);
    return m_current;
}

void WebSession::endSession()
{
    if (!m_current)
        return;
    m_retired.append(m_current);
    m_current.clear();
    dropUnused();
}

int WebSession::profilesAlive() const
{
    int alive = m_current ? 1 : 0;
    for (const QPointer<QObject> &profile : m_retired)
        alive += profile ? 1 : 0;
    return alive;
}

void WebSession::viewGone(QObject *view)
{
    // `destroyed` comes after the view's own destructor: its page is gone.
    m_views.remove(view);
    dropUnused();
}

void WebSession::dropUnused()
{
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        QObject *profile = *it;
        bool shown = false;
        // A retired profile is kept while any remembered view still maps to it.
        for (const QPointer<QObject> &used : std::as_const(m_views))
            shown = shown || used == profile;
        // A profile that is already gone is just forgotten. An unused one is deleted later, off
        // the current call stack.
        if (!profile) {
            it = m_retired.erase(it);
        } else if (!shown) {
            profile->deleteLater();
            it = m_retired.erase(it);
        } else {
            ++it;
        }
    }
}

}
