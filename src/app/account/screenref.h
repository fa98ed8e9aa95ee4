#pragma once

#include "frame/screenpresence.h"
#include "frame/statemodel.h"

#include <QObject>
#include <QPointer>

namespace tovana {

// The screen that started an account operation, as the operation sees it
// across its awaits: whether it is still shown, and the home screen's
// server-change notifier when the screen has one. Copies are cheap; both
// pointers turn null when their objects go away.
class ScreenRef {
public:
    ScreenRef() = default;
    explicit ScreenRef(QObject *screen, StateModel *stateModel = nullptr)
        : _screen(screen)
        , _stateModel(stateModel)
    {
    }

    // True while the screen exists and the navigation has not taken it (or
    // the screen or modal form holding it) away.
    bool isShown() const { return ScreenPresence::isShown(_screen.data()); }
    QObject *screen() const { return _screen.data(); }
    // The notifier, read without subscribing to it; null when there is none.
    StateModel *stateModel() const { return _stateModel.data(); }

private:
    QPointer<QObject> _screen;
    QPointer<StateModel> _stateModel;
};

}
