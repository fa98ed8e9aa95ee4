// tovana-cli import [--password-stdin | --password TEXT] FILE: undoes the
// node-list layers of the payload in FILE (- for standard input) as an import
// does, and prints the servers it yields as a JSON array, without storing
// anything. The payload password replaces the built-in one; it comes from the
// first line of standard input (--password-stdin), from
// TOVANA_IMPORT_PASSWORD, or (seen by every user of the machine in the
// process list, so warned about) from --password. Exit code 0 when the
// payload was read (the array may be empty), 2 for a usage or read error.
#include "command.h"

#include "account/encodeutil.h"
#include "account/httputils.h"
#include "account/nodelistdecoder.h"
#include "storage/appconfig.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <iterator>
#include <optional>

namespace {

const char *const kUsage =
    "usage: tovana-cli import [--password-stdin | --password TEXT] FILE\n"
    "  FILE: a node-list payload (plain, Base64, encrypted or hidden text), or - for stdin\n"
    "  The payload password: the first line of stdin (--password-stdin), else $TOVANA_IMPORT_PASSWORD,\n"
    "  else --password TEXT (visible to other users in the process list).\n";

// The same ceiling as a downloaded node list.
const std::size_t kMaxPayload = std::size_t(tovana::HttpUtils::Options{}.maxBodyBytes);

std::optional<std::string> readPayload(const std::string &path)
{
    std::string text;
    if (path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            std::cerr << "tovana-cli import: cannot read " << path << '\n';
            return std::nullopt;
        }
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    if (text.size() > kMaxPayload) {
        std::cerr << "tovana-cli import: the payload is larger than " << kMaxPayload << " bytes\n";
        return std::nullopt;
    }
    return text;
}

int runImport(const tovana::cli::Args &args)
{
    std::optional<std::string> password;
    std::optional<std::string> path;
    bool passwordFromStdin = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--password" && i + 1 < args.size() && !password && !passwordFromStdin) {
            password = args[++i];
            std::cerr << "warning: a password on the command line is visible to other users; use --password-stdin "
                         "or TOVANA_IMPORT_PASSWORD\n";
        } else if (args[i] == "--password-stdin" && !password && !passwordFromStdin) {
            passwordFromStdin = true;
        } else if (!path && (args[i] == "-" || args[i].rfind("--", 0) != 0)) {
            path = args[i];
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }
    if (!path || (passwordFromStdin && *path == "-")) {
        std::cerr << kUsage;
        return 2;
    }
    if (passwordFromStdin) {
        std::string line;
        std::getline(std::cin, line);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        password = line;
    } else if (!password) {
        if (const char *fromEnvironment = std::getenv("TOVANA_IMPORT_PASSWORD"); fromEnvironment && *fromEnvironment)
            password = std::string(fromEnvironment);
    }
    const auto payload = readPayload(*path);
    if (!payload)
        return 2;

    const tovana::AppConfig &config = tovana::AppConfig::instance();
    tovana::NodeListDecoder::Settings settings;
    settings.hiddenTableBase64 = config.hiddenTextTable.toStdString();
    settings.password = password ? *password
                                 : tovana::EncodeUtil(tovana::EncodeUtil::settingsFrom(config)).decode();
    const auto servers = tovana::NodeListDecoder(std::move(settings)).buildServers(*payload);

    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto &server : servers)
        out.push_back(server.toMap());
    std::cout << out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    if (servers.empty())
        std::cerr << "tovana-cli import: no server could be built from the payload\n";
    return 0;
}

const tovana::cli::Registration reg{"import", "import [--password TEXT] FILE", &runImport};

}
