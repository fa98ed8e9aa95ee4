#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include "ui/appentry.h"

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    if (!tovana::startApp(engine))
        return 1;
    return app.exec();
}
