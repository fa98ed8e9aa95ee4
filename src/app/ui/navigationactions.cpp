/*
 * Gives QML the navigations it may start, each forwarding to NavigatorUtil with the window's
 * navigator, plus a direct push for screens outside the route table.
 */
#include "ui/navigationactions.h"

#include "frame/navigator.h"
#include "frame/framelog.h"
#include "frame/navigatorutil.h"
#include "ui/qmlnavigator.h"

namespace tovana {

NavigationActions::NavigationActions(Navigator *navigator, QObject *parent)
    : QObject(parent)
    , m_navigator(navigator)
{
}

void NavigationActions::goLoginPage() { NavigatorUtil::goLoginPage(m_navigator); }
void NavigationActions::goDashboardPage() { NavigatorUtil::goDashboardPage(m_navigator); }
void NavigationActions::goSettingPage() { NavigatorUtil::goSettingPage(m_navigator); }
void NavigationActions::goAboutPage() { NavigatorUtil::goAboutPage(m_navigator); }
void NavigationActions::goBack() { NavigatorUtil::goBack(m_navigator); }

void NavigationActions::goWebView(const QString &subtitle, const QString &url)
{
    NavigatorUtil::goWebView(m_navigator, subtitle, url);
}

void NavigationActions::pushScreen(const QString &screen, const QVariantMap &properties)
{
    // Only names in QmlNavigator's feature table are pushed; any other name is logged and dropped.
    if (QmlNavigator::featureOf(screen).isEmpty()) {
        qCWarning(lcFrame) << "Navigator: no screen named" << screen;
        return;
    }
    RoutePage page = RoutePage::direct(screen);
    // The properties, callbacks included, travel with the page to the screen.
    page.properties = properties;
    m_navigator->push(std::move(page));
}

}
