// tovana-cli build [--balanced] [--optimize] [--strategy S] [--dns N] [--name NAME]... DATA...:
// builds the configuration of one server or of a balanced group and prints the
// result as JSON. A build failure goes to standard error with exit code 2.
#include "command.h"
#include "optionvalues.h"

#include "config/xrayconfigbuilder.h"
#include "engine/presetsettings.h"
#include "storage/appconfig.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>

namespace {

// Printed after any argument error: parseArgs writes only the reason, and runBuild adds this text
// after it.
const char *const kUsage =
    "usage: tovana-cli build [--balanced] [--optimize] [--strategy leastPing|leastLoad|roundRobin]\n"
    "                        [--dns N] [--name NAME]... DATA...\n"
    "  DATA: a share link or JSON configuration, @FILE, or - for stdin; the k-th --name goes with the k-th DATA\n";

// Turns one DATA argument into text. "@path" reads the whole file in binary mode, unchanged, with
// no trailing newline removed. Anything else goes to argOrStdin, so "-" means standard input.
// Returns nullopt only when the file cannot be opened, after printing which one.
std::optional<std::string> readData(const std::string &arg)
{
    // Arguments shorter than two characters, including a lone "@", are passed on as literal data
    // and never treated as a file with an empty name.
    if (arg.size() < 2 || arg.front() != '@')
        return tovana::cli::argOrStdin(arg);
    std::ifstream file(arg.substr(1), std::ios::binary);
    if (!file) {
        std::cerr << "tovana-cli build: cannot read " << arg.substr(1) << '\n';
        return std::nullopt;
    }
    return std::string{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Names and data are each kept in command-line order, which is how the k-th --name is matched with
// the k-th DATA in the builder.
struct Options {
    bool balanced = false;
    bool optimize = false;
    tovana::LoadBalancingStrategy strategy = tovana::LoadBalancingStrategy::leastPing;
    int dns = 0;
    std::vector<std::string> names;
    std::vector<std::string> data;
};

// Parses the arguments; prints why and returns nothing when they do not fit.
std::optional<Options> parseArgs(const tovana::cli::Args &args)
{
    Options o;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // An argument counts as an option only until a bare "--" is seen. "--" itself is never an
        // option, so after it an argument such as "--name" is read as DATA.
        const bool isOption = !optionsEnded && a.starts_with("--") && a != "--";
        if (isOption) {
            std::string name = a;
            std::optional<std::string> inlineValue;
            // "--dns=2" is split into the name "--dns" and the inline value "2". An inline value
            // always wins over the next argument.
            if (const auto eq = a.find('='); eq != std::string::npos) {
                name = a.substr(0, eq);
                inlineValue = a.substr(eq + 1);
            }
            // Takes the following argument only when there is no inline value, advancing i so the
            // outer loop skips it. At the end of the list it yields nullopt, which --name reports
            // here, while strategyOption and dnsOption receive it as is.
            const auto value = [&]() -> std::optional<std::string> {
                if (inlineValue)
                    return inlineValue;
                if (i + 1 < args.size())
                    return args[++i];
                return std::nullopt;
            };
            // The two flags accept no value, so "--balanced=yes" has an inline value and ends in
            // the unknown-option branch.
            if ((name == "--balanced" || name == "--optimize") && !inlineValue) {
                (name == "--balanced" ? o.balanced : o.optimize) = true;
            } else if (name == "--strategy") {
                const auto s = tovana::cli::strategyOption("build", value());
                if (!s)
                    return std::nullopt;
                o.strategy = *s;
            } else if (name == "--dns") {
                const auto dns = tovana::cli::dnsOption("build", value());
                if (!dns)
                    return std::nullopt;
                o.dns = *dns;
            } else if (name == "--name") {
                const auto v = value();
                if (!v) {
                    std::cerr << "tovana-cli build: --name needs a value\n";
                    return std::nullopt;
                }
                o.names.push_back(*v);
            } else {
                std::cerr << "tovana-cli build: unknown option " << name << '\n';
                return std::nullopt;
            }
            continue;
        }
        // A second "--" fails this test and is read as DATA.
        if (a == "--" && !optionsEnded) {
            optionsEnded = true;
            continue;
        }
        // A file that cannot be read stops parsing at once; readData has already printed the
        // reason.
        const auto data = readData(a);
        if (!data)
            return std::nullopt;
        o.data.push_back(*data);
    }
    return o;
}

int runBuild(const tovana::cli::Args &args)
{
    auto options = parseArgs(args);
    if (!options) {
        std::cerr << kUsage;
        return 2;
    }
    // The settings are derived from the stored app configuration and the --dns preset before the
    // event loop starts, then moved into the coroutine. The lambda therefore owns everything it
    // uses.
    auto settings = tovana::Utils::xrayBuildSettings(tovana::AppConfig::instance(), options->dns);

    return tovana::cli::runLoop([o = std::move(*options), settings = std::move(settings)]() -> QCoro::Task<int> {
        using Json = nlohmann::ordered_json;
        tovana::XrayBuiltConfig result;
        try {
            // Only XrayConfigBuildException becomes exit code 2 with its message. Any other
            // exception is not caught here.
            result = co_await tovana::XrayConfigBuilder::build(o.data, o.names, o.balanced, o.optimize,
                                                                o.strategy, settings);
        } catch (const tovana::XrayConfigBuildException &e) {
            std::cerr << e.message() << '\n';
            co_return 2;
        }
        // ordered_json keeps insertion order, so the output always lists configJson first and
        // warnings last.
        Json out = Json::object();
        // The built configuration is parsed back so that it nests as a JSON object rather than an
        // escaped string.
        out["configJson"] = Json::parse(result.configJson);
        out["serverAddresses"] = result.serverAddresses;
        out["isLoadBalanced"] = result.isLoadBalanced;
        out["skippedCount"] = result.skippedCount;
        out["warnings"] = result.warnings;
        // Names come from the command line and may not be UTF-8.
        std::cout << out.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
        co_return 0;
    });
}

// Registers the command under "build"; the second string is its one-line help.
const tovana::cli::Registration reg{
    "build",
    "build [--balanced] [--optimize] [--strategy S] [--dns N] [--name NAME]... DATA...   build a core configuration",
    &runBuild};

}
