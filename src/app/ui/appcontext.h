#pragma once

#include "frame/router.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include <QCoroTask>

namespace tovana {

class AppModel;
class MessageCatalogue;
class NavigationActions;
class QmlNavigator;
class QmlToaster;
class UiTheme;

// Everything the root of one run holds: the application state, the route
// table, the screen stack, the toast and the catalogue. It installs them as
// the process-wide handles and removes them again when it goes.
class AppContext : public QObject {
    Q_OBJECT

public:
    // The store must be open.
    explicit AppContext(QObject *parent = nullptr);
    ~AppContext() override;

    // Loads the catalogue and the screens' translations of the current language.
    QCoro::Task<void> loadMessages();
    // The engine whose texts follow the language (retranslated when it changes).
    void setEngine(QQmlEngine *engine) { m_engine = engine; }
    // Makes the module's types known to QML. Its singletons (AppModel, S,
    // Navigator, Navigation, Toaster, Theme...) hand out this context's objects.
    void registerForQml();

    // The context of the running application root, if any.
    static AppContext *current();
    // `model`, or when none is given the running application's (nullptr without one).
    static AppModel *appModelOr(AppModel *model = nullptr);
    // Puts the first route, "/", on the screen stack.
    void showFirstRoute();

    AppModel *appModel() const { return m_appModel; }
    QmlNavigator *navigator() const { return m_navigator; }
    QmlToaster *toaster() const { return m_toaster; }
    MessageCatalogue *messages() const { return m_messages; }
    NavigationActions *navigation() const { return m_navigation; }
    UiTheme *theme() const { return m_theme; }
    const Router &router() const { return m_router; }

private:
    void onAppModelChanged();

    Router m_router;
    AppModel *m_appModel;
    QmlNavigator *m_navigator;
    QmlToaster *m_toaster;
    MessageCatalogue *m_messages;
    NavigationActions *m_navigation;
    UiTheme *m_theme;
    QString m_loadedLocale;
    QPointer<QQmlEngine> m_engine;
};

}
