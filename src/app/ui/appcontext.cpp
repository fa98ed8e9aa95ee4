/*
 * Builds the objects of one run and publishes them as process-wide handles on Application and as
 * the file's current pointer. The destructor withdraws each handle only if it still points here.
 * AppModel's changed signal drives loadMessages, which applies the locale, retranslates the engine
 * and then loads the catalogue. showFirstRoute pushes the page matched for the root route onto the
 * navigator.
 */
#include "ui/appcontext.h"

#include "frame/appmodel.h"
#include "frame/application.h"
#include "frame/routers.h"
#include "frame/routes.h"
#include "ui/messagecatalogue.h"
#include "ui/navigationactions.h"
#include "ui/qmlnavigator.h"
#include "ui/qmlpasswordprompt.h"
#include "ui/qmltoaster.h"
#include "ui/uilanguage.h"
#include "ui/uitheme.h"

#include <QQmlEngine>

// Generated with the QML module: registers its C++ types.
void qml_register_types_Tovana();

namespace tovana {

namespace {
// The context constructed last; current() and appModelOr() read it, and the destructor clears it
// only while it is still this one.
AppContext *g_current = nullptr;
}

AppContext::AppContext(QObject *parent)
    : QObject(parent)
    , m_appModel(new AppModel(this))
    , m_navigator(new QmlNavigator(this))
    , m_toaster(new QmlToaster(this))
    , m_messages(new MessageCatalogue(this))
    , m_navigation(new NavigationActions(m_navigator, this))
    , m_theme(new UiTheme(m_appModel, this))
{
    // C++ ownership stops the QML engine from garbage-collecting these objects once QML holds
    // them; the context, as their parent, deletes them.
    for (QObject *object : std::initializer_list<QObject *>{m_appModel, m_messages, m_navigator, m_toaster, m_navigation, m_theme})
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    g_current = this;
    // The routes are filled in before the router is published, so Application never hands out an
    // empty table.
    Routers::configureRoutes(m_router);
    Application::setRouter(&m_router);
    Application::setNavigator(m_navigator);
    Application::setToaster(m_toaster);
    connect(m_appModel, &AppModel::changed, this, &AppContext::onAppModelChanged);
    // The administrator password dialog of TUN mode, shown by this root.
    new QmlPasswordPrompt(this);
}

AppContext::~AppContext()
{
    // Each handle is reset only if it is still this context's, so destroying an older context
    // leaves a newer one's handles in place.
    if (g_current == this)
        g_current = nullptr;
    if (Application::router() == &m_router)
        Application::setRouter(nullptr);
    if (Application::navigator() == m_navigator)
        Application::setNavigator(nullptr);
    if (Application::toaster() == m_toaster)
        Application::setToaster(nullptr);
}

QCoro::Task<void> AppContext::loadMessages()
{
    // The locale is recorded before the catalogue loads, so a changed signal that arrives
    // meanwhile compares against the new name and does not start a second load.
    m_loadedLocale = m_appModel->effectiveLocaleName();
    UiLanguage::apply(m_loadedLocale);
    // m_engine is a QPointer: after the engine is destroyed it reads as null and the retranslation
    // is skipped.
    if (m_engine)
        m_engine->retranslate();
    co_await m_messages->load(m_appModel->effectiveLocale());
}

// The reload task is started and not awaited; a change that leaves the locale unchanged loads
// nothing.
void AppContext::onAppModelChanged()
{
    // A new language: the root builds with it, which loads its catalogue.
    if (m_appModel->effectiveLocaleName() != m_loadedLocale)
        loadMessages();
}

void AppContext::registerForQml()
{
    // The library carries the module without a plugin: its types are
    // registered here once per process.
    static const bool moduleRegistered = [] {
        qml_register_types_Tovana();
        return true;
    }();
    Q_UNUSED(moduleRegistered);
}

AppContext *AppContext::current()
{
    return g_current;
}

AppModel *AppContext::appModelOr(AppModel *model)
{
    if (model)
        return model;
    AppContext *context = current();
    return context ? context->appModel() : nullptr;
}

void AppContext::showFirstRoute()
{
    // If no route matches the root path, nothing is pushed and the stack stays empty.
    if (auto page = m_router.match(QString::fromLatin1(Routes::root)))
        m_navigator->push(std::move(*page));
}

}
