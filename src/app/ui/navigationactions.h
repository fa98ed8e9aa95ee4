#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QString>
#include <QVariantMap>

namespace tovana {

class Navigator;

// The navigations screens start from QML, on the window's screen stack.
class NavigationActions : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Navigation)
    QML_SINGLETON

public:
    // The running application's instance.
    static NavigationActions *create(QQmlEngine *, QJSEngine *);

    explicit NavigationActions(Navigator *navigator, QObject *parent = nullptr);

    Q_INVOKABLE void goLoginPage();
    Q_INVOKABLE void goDashboardPage();
    Q_INVOKABLE void goSettingPage();
    Q_INVOKABLE void goAboutPage();
    Q_INVOKABLE void goWebView(const QString &subtitle, const QString &url);
    Q_INVOKABLE void goBack();
    // Pushes a screen that is not in the route table (the server list),
    // with its properties; functions among them are callbacks such as the
    // one that receives the screen's result. Unknown screens are refused.
    Q_INVOKABLE void pushScreen(const QString &screen, const QVariantMap &properties = {});

private:
    Navigator *m_navigator;
};

}
