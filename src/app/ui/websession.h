#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

namespace tovana {

// The web pages' storage for one signed-in session. Pages share one profile
// (off the record: cookies, local storage and cache live in memory only)
// from the first page of a session until the session ends; then the profile
// is let go, and the next page starts with an empty one. A profile that a
// page still shows is deleted once its last page is gone (the engine must not
// lose a profile under a page).
//
// One instance per QML engine; the profile is made from SessionProfile.qml
// beside the web view, so nothing here links the web engine.
class WebSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit WebSession(QObject *parent = nullptr);

    // The session's profile for `view`, made on first use; none when it
    // cannot be made (then the view keeps the engine's default). The view is
    // remembered until it is destroyed.
    Q_INVOKABLE QObject *profileFor(QObject *view);

    // Lets the session's profile go (SessionEnd::Notifier::ended).
    void endSession();

    // Profiles made so far, and those not yet deleted (tests).
    int profilesMade() const { return m_made; }
    int profilesAlive() const;

private:
    void viewGone(QObject *view);
    void dropUnused();

    QPointer<QObject> m_current;
    QList<QPointer<QObject>> m_retired;
    QHash<QObject *, QPointer<QObject>> m_views;  // view -> its profile
    int m_made = 0;
};

}
