#pragma once

// Stand-ins for the screens' toast and navigation, recording every call.
// Header-only: the tests that use them link the frame library.
#include "frame/navigator.h"
#include "frame/toaster.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <vector>

namespace testsupport {

struct ToastRecord {
    QString text;
    tovana::ToastType type;
    std::chrono::milliseconds duration;
    std::optional<int> maxLines;
};

class RecordingToaster : public tovana::Toaster {
public:
    void showToast(const QString &text, tovana::ToastType type, std::chrono::milliseconds duration,
                   std::optional<int> maxLines) override
    {
        toasts.push_back({text, type, duration, maxLines});
    }
    void dismiss() override {}

    QStringList texts() const
    {
        QStringList out;
        for (const auto &t : toasts)
            out << t.text;
        return out;
    }

    std::vector<ToastRecord> toasts;
};

// Keeps the paths that were pushed and those that replaced the top route.
class RecordingNavigator : public tovana::Navigator {
public:
    void push(tovana::RoutePage page) override { pushed << page.path; }
    void replace(tovana::RoutePage page) override { replaced << page.path; }
    void replaceAll(tovana::RoutePage page) override { replacedAll << page.path; }
    void pop() override {}

    QStringList pushed;
    QStringList replaced;
    // The paths shown as the only screen, everything beneath gone.
    QStringList replacedAll;
};

}
