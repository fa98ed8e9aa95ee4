#pragma once

// Values of the options several subcommands share (--dns, --strategy).

#include "config/loadbalancingstrategy.h"

#include <optional>
#include <string>

namespace tovana::cli {

// The DNS preset a --dns value names, "0" to "3"; nothing for any other text.
std::optional<int> dnsPreset(const std::string &text);

// The value given to --dns or --strategy of `command` ("build", "connect").
// When it is missing or not one the option takes, says so on standard error
// ("tovana-cli COMMAND: ...") and gives nothing.
std::optional<int> dnsOption(const char *command, const std::optional<std::string> &value);
std::optional<LoadBalancingStrategy> strategyOption(const char *command, const std::optional<std::string> &value);

}
