#pragma once

#include "frame/router.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

class QQmlEngine;

namespace tovana {

class AppModel;
class MessageCatalogue;
class NavigationActions;
class QmlNavigator;
class QmlToaster;

// Everything the root of one run holds: the application state, the route
// table, the screen stack, the toast and the catalogue. It installs them as
// the process-wide handles and removes them again when it goes.
class AppContext : public QObject {
    Q_OBJECT

public:
    // The store must be open.
    explicit AppContext(QObject *parent = nullptr);
    ~AppContext() override;

    // Loads the catalogue of the current language.
    QCoro::Task<void> loadMessages();
    // Makes AppModel, S, Navigator, Navigation and Toaster known to QML.
    void registerForQml();
    // Puts the first route, "/", on the screen stack.
    void showFirstRoute();

    AppModel *appModel() const { return m_appModel; }
    QmlNavigator *navigator() const { return m_navigator; }
    QmlToaster *toaster() const { return m_toaster; }
    MessageCatalogue *messages() const { return m_messages; }
    const Router &router() const { return m_router; }

private:
    void onAppModelChanged();

    Router m_router;
    AppModel *m_appModel;
    QmlNavigator *m_navigator;
    QmlToaster *m_toaster;
    MessageCatalogue *m_messages;
    NavigationActions *m_navigation;
    QString m_loadedLocale;
};

}
