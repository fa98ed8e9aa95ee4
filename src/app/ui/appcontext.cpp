#include "ui/appcontext.h"

#include "frame/appmodel.h"
#include "frame/application.h"
#include "frame/routers.h"
#include "frame/routes.h"
#include "ui/messagecatalogue.h"
#include "ui/navigationactions.h"
#include "ui/qmlnavigator.h"
#include "ui/qmltoaster.h"

#include <QQmlEngine>

// Generated with the QML module: registers its C++ types.
void qml_register_types_Tovana();

namespace tovana {

AppContext::AppContext(QObject *parent)
    : QObject(parent)
    , m_appModel(new AppModel(this))
    , m_navigator(new QmlNavigator(this))
    , m_toaster(new QmlToaster(this))
    , m_messages(new MessageCatalogue(this))
    , m_navigation(new NavigationActions(m_navigator, this))
{
    Routers::configureRoutes(m_router);
    Application::setRouter(&m_router);
    Application::setNavigator(m_navigator);
    Application::setToaster(m_toaster);
    connect(m_appModel, &AppModel::changed, this, &AppContext::onAppModelChanged);
}

AppContext::~AppContext()
{
    if (Application::router() == &m_router)
        Application::setRouter(nullptr);
    if (Application::navigator() == m_navigator)
        Application::setNavigator(nullptr);
    if (Application::toaster() == m_toaster)
        Application::setToaster(nullptr);
}

QCoro::Task<void> AppContext::loadMessages()
{
    m_loadedLocale = m_appModel->effectiveLocaleName();
    co_await m_messages->load(m_appModel->effectiveLocale());
}

void AppContext::onAppModelChanged()
{
    // A new language: the root builds with it, which loads its catalogue.
    if (m_appModel->effectiveLocaleName() != m_loadedLocale)
        loadMessages();
}

void AppContext::registerForQml()
{
    // The module's own types first: once the singletons below exist the
    // module counts as known and would not be registered on import.
    static const bool moduleRegistered = [] {
        qml_register_types_Tovana();
        return true;
    }();
    Q_UNUSED(moduleRegistered);
    for (QObject *object : std::initializer_list<QObject *>{m_appModel, m_messages, m_navigator, m_toaster, m_navigation})
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    qmlRegisterSingletonInstance("Tovana", 1, 0, "AppModel", m_appModel);
    qmlRegisterSingletonInstance("Tovana", 1, 0, "S", static_cast<QObject *>(m_messages));
    qmlRegisterSingletonInstance("Tovana", 1, 0, "Navigator", m_navigator);
    qmlRegisterSingletonInstance("Tovana", 1, 0, "Navigation", m_navigation);
    qmlRegisterSingletonInstance("Tovana", 1, 0, "Toaster", m_toaster);
}

void AppContext::showFirstRoute()
{
    if (auto page = m_router.match(QString::fromLatin1(Routes::root)))
        m_navigator->push(std::move(*page));
}

}
