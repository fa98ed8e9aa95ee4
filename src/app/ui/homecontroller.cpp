/*
 * Builds HomeController on top of ConnectionController and links it to the home route's
 * StateModel. One dependency factory, a function-local static, is shared by every instance made
 * with the default constructor. setStateModel rewires the model's signals; start() runs
 * initState() once and then asks the model, once and only while the page is shown, to report an
 * earlier import. Each later notice reloads the stored servers while the page is shown.
 */
#include "ui/homecontroller.h"

#include "frame/statemodel.h"
#include "ui/appcontext.h"

namespace tovana {

namespace {

HomeController::DependencyFactory &factory()
{
    static HomeController::DependencyFactory instance;
    return instance;
}

ConnectionController::Dependencies installedDependencies()
{
    // An empty factory gives default-constructed Dependencies, which the base controller receives.
    return factory() ? factory()() : ConnectionController::Dependencies{};
}

AppModel *applicationModel()
{
    return AppContext::appModelOr();
}

}

HomeController::HomeController(QObject *parent)
    : HomeController(applicationModel(), installedDependencies(), parent)
{
}

HomeController::HomeController(AppModel *model, Dependencies dependencies, QObject *parent)
    : ConnectionController(model, std::move(dependencies), parent)
{
}

void HomeController::setDependencyFactory(DependencyFactory f)
{
    factory() = std::move(f);
}

void HomeController::setStateModel(StateModel *model)
{
    if (model == _stateModel)
        return;
    // Both old connections go first, so a replaced model can no longer call into this controller.
    QObject::disconnect(_changedConnection);
    QObject::disconnect(_destroyedConnection);
    _stateModel = model;
    // The base class gets the same model; on the model's destruction it is reset to null below,
    // while _stateModel clears itself as a QPointer.
    ConnectionController::setStateModel(model);
    if (model) {
        _changedConnection = QObject::connect(model, &StateModel::changed, this, &HomeController::onServerChanged);
        // The list import keeps a guarded pointer; the controller's own goes with the notifier.
        _destroyedConnection = QObject::connect(model, &QObject::destroyed, this,
                                       [this] { ConnectionController::setStateModel(nullptr); });
    }
    // A model set after start() still gets its one request; once _listened is true, later models
    // are never asked.
    if (_startCalled)
        listenOnce();
    emit stateModelChanged();
}

void HomeController::start()
{
    if (_startCalled)
        return;
    _startCalled = true;
    initState();
    listenOnce();
}

void HomeController::listenOnce()
{
    // Returning without setting _listened lets a later call retry when the page was not yet shown
    // or had no model.
    if (_listened || !_stateModel || !isShown())
        return;
    _listened = true;
    _stateModel->listenServerChanged([this](qint64) { onServerChanged(); });
}

void HomeController::onServerChanged()
{
    // Notices that arrive while the page is not shown are dropped and not counted.
    if (!isShown())
        return;
    ++_serverChangeReloads;
    reloadData();
}

}
