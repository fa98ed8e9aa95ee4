// The singletons QML sees are the objects of the running application root.
#include "frame/framelog.h"
#include "ui/appcontext.h"
#include "ui/messagecatalogue.h"
#include "ui/navigationactions.h"
#include "ui/qmlforeigntypes.h"
#include "ui/qmlnavigator.h"
#include "ui/qmltoaster.h"

#include <QQmlEngine>

namespace tovana {

namespace {

// Shared body of the create() factories. It reads one object from AppContext::current() through
// the member getter. When no root exists yet, it logs the QML name and returns null. Otherwise it
// marks the object CppOwnership, so the QML engine never deletes an object that AppContext holds.
template <typename T>
T *fromContext(T *(AppContext::*getter)() const, const char *name)
{
    AppContext *context = AppContext::current();
    if (!context) {
        qCWarning(lcFrame) << "QML asked for" << name << "before the application root exists";
        return nullptr;
    }
    T *object = (context->*getter)();
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}

}

AppModel *AppModelForeign::create(QQmlEngine *, QJSEngine *)
{
    return fromContext(&AppContext::appModel, "AppModel");
}

MessageCatalogue *MessageCatalogue::create(QQmlEngine *, QJSEngine *)
{
    // The name passed here only appears in the warning; QML knows this singleton as S.
    return fromContext(&AppContext::messages, "S");
}

QmlNavigator *QmlNavigator::create(QQmlEngine *, QJSEngine *)
{
    return fromContext(&AppContext::navigator, "Navigator");
}

NavigationActions *NavigationActions::create(QQmlEngine *, QJSEngine *)
{
    return fromContext(&AppContext::navigation, "Navigation");
}

QmlToaster *QmlToaster::create(QQmlEngine *, QJSEngine *)
{
    return fromContext(&AppContext::toaster, "Toaster");
}

}
