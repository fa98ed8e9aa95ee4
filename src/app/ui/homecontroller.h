#pragma once

#include "engine/connectioncontroller.h"

#include <QPointer>
#include <QtQml/qqml.h>

#include <functional>

namespace tovana {

class AppModel;
class StateModel;

// The connection controller as the home screen declares it inside itself:
//
//     HomeController { id: controller; stateModel: page.model; Component.onCompleted: start() }
//
// Being a QObject child of the page, it stops counting as shown the moment the
// navigation takes the page away (Navigator.leave). It works with the
// application's AppModel, Toaster and Navigator, and with the product's core,
// network and account unless a dependency factory was installed (tests and
// the screenshot tool put their stand-ins there).
//
// The StateModel of the home route tells it when a server list was imported:
// start() asks once for an import that happened before (listenServerChanged),
// and every later notice reloads the stored servers at once.
class HomeController : public ConnectionController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tovana::StateModel *stateModel READ stateModel WRITE setStateModel NOTIFY stateModelChanged)

public:
    using DependencyFactory = std::function<Dependencies()>;

    // The application's AppModel and the installed (or the product's) dependencies.
    explicit HomeController(QObject *parent = nullptr);
    HomeController(AppModel *model, Dependencies dependencies, QObject *parent = nullptr);

    // What every HomeController created without explicit dependencies works
    // with from now on; an empty factory restores the product's own.
    static void setDependencyFactory(DependencyFactory factory);

    StateModel *stateModel() const { return _stateModel.data(); }
    void setStateModel(StateModel *model);

    // initState(), then once: the import that happened before the screen
    // was built reloads the servers.
    Q_INVOKABLE void start();

    // How many times a StateModel notice reloaded the servers.
    int serverChangeReloads() const { return _serverChangeReloads; }

signals:
    void stateModelChanged();

private:
    void listenOnce();
    void onServerChanged();

    QPointer<StateModel> _stateModel;
    QMetaObject::Connection _changedConnection;
    QMetaObject::Connection _destroyedConnection;
    bool _startCalled = false;
    bool _listened = false;
    int _serverChangeReloads = 0;
};

}
