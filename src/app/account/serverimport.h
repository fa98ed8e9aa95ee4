#pragma once

#include "account/nodelistdecoder.h"
#include "account/screenref.h"

#include <QCoroTask>

#include <optional>
#include <string>

namespace tovana {

class AppConfig;

// The decoder settings of the process configuration: its hidden-text table
// and the payload password that EncodeUtil recovers.
NodeListDecoder::Settings importSettingsFrom(const AppConfig &config);

// Imports a node-list payload: builds servers from it and, when at least one
// was built, replaces the stored server list and tells the screen's
// server-change notifier (when the screen is still shown). The stored list is
// left untouched when nothing was built. Completes with true when a list was
// stored. Decoder settings default to the process configuration's.
QCoro::Task<bool> tryAddServer(std::optional<ScreenRef> screen, std::string payload,
                               std::optional<NodeListDecoder::Settings> settings = std::nullopt);

}
