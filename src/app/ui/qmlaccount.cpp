// The account objects QML reaches as singletons.
#include "ui/qmlforeign_account.h"

#include <QQmlEngine>

namespace tovana {

UpdateCheck *UpdateCheckForeign::create(QQmlEngine *, QJSEngine *)
{
    UpdateCheck *check = &UpdateCheck::instance();
    // Lives for the whole process: never the engine's to delete.
    QQmlEngine::setObjectOwnership(check, QQmlEngine::CppOwnership);
    return check;
}

}
