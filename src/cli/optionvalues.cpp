/*
 * Turns the text of the shared --dns and --strategy options into values, writing one error line
 * that names the subcommand when the value is missing or not accepted.
 */
#include "optionvalues.h"

#include <iostream>

namespace tovana::cli {

std::optional<int> dnsPreset(const std::string &text)
{
    // Exactly one digit from 0 to 3: "2" gives 2, while "12", "4" or "" give nothing.
    if (text.size() != 1 || text[0] < '0' || text[0] > '3')
        return std::nullopt;
    return text[0] - '0';
}

std::optional<int> dnsOption(const char *command, const std::optional<std::string> &value)
{
    const auto dns = value ? dnsPreset(*value) : std::nullopt;
    if (!dns)
        std::cerr << "tovana-cli " << command << ": --dns takes 0 to 3\n";
    return dns;
}

std::optional<LoadBalancingStrategy> strategyOption(const char *command, const std::optional<std::string> &value)
{
    const auto strategy = value ? loadBalancingStrategyFromName(*value) : std::nullopt;
    if (!strategy)
        std::cerr << "tovana-cli " << command << ": --strategy takes leastPing, leastLoad or roundRobin\n";
    return strategy;
}

}
