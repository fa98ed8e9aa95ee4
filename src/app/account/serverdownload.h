#pragma once

#include <QString>

#include <optional>
#include <string>

namespace tovana {

// Outcome of a node-list download: the payload when the download succeeded,
// and the message to show either way.
struct ServerDownload {
    std::optional<std::string> payload;
    QString message;
};

}
