#include "appentry.h"

#include <QQmlApplicationEngine>
#include <QUrl>

namespace tovana {

bool startApp(QQmlApplicationEngine &engine)
{
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tovana/qml/Main.qml")));
    return !engine.rootObjects().isEmpty();
}

}
