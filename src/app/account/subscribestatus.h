#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace tovana {

// One progress report of a subscription refresh. An absent `state` tells the
// caller to clear its status line.
struct SubscribeStatus {
    std::optional<QString> state;
    bool isOK = false;
};

using StatusCallback = std::function<void(const SubscribeStatus &)>;

}
