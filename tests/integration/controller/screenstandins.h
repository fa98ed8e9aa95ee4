#pragma once

#include "frame/navigator.h"
#include "frame/toaster.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace controllertest {

// What the controller shows, written down instead of drawn.
class RecordingToaster : public tovana::Toaster {
public:
    void showToast(const QString &text, tovana::ToastType, std::chrono::milliseconds, std::optional<int>) override
    {
        texts << text;
    }
    void dismiss() override {}
    QStringList texts;
};

// A screen stack that goes nowhere.
class NullNavigator : public tovana::Navigator {
public:
    void push(tovana::RoutePage) override {}
    void replace(tovana::RoutePage) override {}
    void replaceAll(tovana::RoutePage) override {}
    void pop() override {}
};

}
