#pragma once

#include <QString>

#include <chrono>
#include <optional>

namespace tovana {

enum class ToastType { err, info, success };

// One short message at a time at the top of the window.
class Toaster {
public:
    virtual ~Toaster() = default;
    // Replaces any toast on screen. Without maxLines the text is cut after
    // three lines for errors and one line otherwise.
    virtual void showToast(const QString &text, ToastType type = ToastType::info,
                           std::chrono::milliseconds duration = std::chrono::seconds(3),
                           std::optional<int> maxLines = std::nullopt) = 0;
    virtual void dismiss() = 0;
};

}
