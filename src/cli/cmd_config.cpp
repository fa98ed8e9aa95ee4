// tovana-cli config [--dns N] DATA: the configuration the core gets for one
// server's data (a share link or a JSON configuration).
#include "command.h"
#include "optionvalues.h"

#include "config/configutils.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

namespace {

// Shown for every argument error, including a missing or extra DATA.
const char *const kUsage = "usage: tovana-cli config [--dns N] DATA   (DATA: a link or JSON, @FILE, or - for stdin)\n";

// DATA as given, "@FILE" for a file's content, "-" for standard input.
std::optional<std::string> readData(const std::string &arg)
{
    // Only "@path" with a non-empty path reads a file. A lone "@", "-" and any other text go to
    // argOrStdin.
    if (arg.size() < 2 || arg.front() != '@')
        return tovana::cli::argOrStdin(arg);
    std::ifstream file(arg.substr(1), std::ios::binary);
    if (!file) {
        std::cerr << "tovana-cli config: cannot read " << arg.substr(1) << '\n';
        return std::nullopt;
    }
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // At most one final "\n" and then one "\r" are removed, so a file ending in LF or CRLF yields
    // the link alone; line breaks inside the text stay.
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

int runConfig(const tovana::cli::Args &args)
{
    int dns = 0;
    std::optional<std::string> dataArg;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto &a = args[i];
        // Accepts both "--dns N" and "--dns=N"; substr(6) drops the six characters of "--dns=". A
        // missing value after "--dns" becomes an empty string, which dnsPreset receives like any
        // other value.
        if (a == "--dns" || a.starts_with("--dns=")) {
            const auto value = a == "--dns" ? (i + 1 < args.size() ? args[++i] : "") : a.substr(6);
            const auto n = tovana::cli::dnsPreset(value);
            if (!n) {
                std::cerr << "tovana-cli config: --dns takes 0 to 3\n" << kUsage;
                return 2;
            }
            dns = *n;
        } else if (dataArg || (a.starts_with("--") && a.size() > 2)) {
            std::cerr << kUsage;
            return 2;
        } else {
            dataArg = a;
        }
    }
    if (!dataArg) {
        std::cerr << kUsage;
        return 2;
    }
    const auto data = readData(*dataArg);
    if (!data)
        return 2;

    // The data is copied into the coroutine. Whatever parseConfigV2Ray yields is printed with a
    // newline, and any std::exception it throws becomes its message on standard error with exit
    // code 2.
    return tovana::cli::runLoop([data = *data, dns]() -> QCoro::Task<int> {
        try {
            std::cout << co_await tovana::Utils::parseConfigV2Ray(data, dns) << '\n';
            co_return 0;
        } catch (const std::exception &e) {
            std::cerr << e.what() << '\n';
            co_return 2;
        }
    });
}

const tovana::cli::Registration reg{"config", "config [--dns N] DATA   print the core configuration of a link or JSON configuration",
                                    &runConfig};

}
