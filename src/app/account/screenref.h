#pragma once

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

    // True while the screen exists.
    bool isShown() const { return !_screen.isNull(); }
    QObject *screen() const { return _screen.data(); }
    // The notifier, read without subscribing to it; null when there is none.
    StateModel *stateModel() const { return _stateModel.data(); }

private:
    QPointer<QObject> _screen;
    QPointer<StateModel> _stateModel;
};

}
