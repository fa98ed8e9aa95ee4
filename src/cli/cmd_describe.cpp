// tovana-cli describe LINK|-: kind, remark, address and port of one share link.
#include "command.h"

#include "links/h1xrayurl.h"
#include "links/h2xrayurl.h"
#include "links/httpurl.h"
#include "links/shadowsocksurl.h"
#include "links/socksurl.h"
#include "links/trojanurl.h"
#include "links/v2ray.h"
#include "links/vlessurl.h"
#include "links/vmessurl.h"
#include "links/wireguardurl.h"

#include <nlohmann/json.hpp>

#include <iostream>

namespace {

// Tries each dynamic_cast in a fixed order and returns the first match, so a link whose class
// derives from one tested later still gets its own name.
std::string kindOf(const tovana::V2RayURL &link)
{
    using namespace tovana;
    // Most derived first: the Hysteria and proxy twins share base classes.
    if (dynamic_cast<const VmessURL *>(&link))
        return "VmessURL";
    if (dynamic_cast<const VlessURL *>(&link))
        return "VlessURL";
    if (dynamic_cast<const TrojanURL *>(&link))
        return "TrojanURL";
    if (dynamic_cast<const ShadowSocksURL *>(&link))
        return "ShadowSocksURL";
    if (dynamic_cast<const SocksURL *>(&link))
        return "SocksURL";
    if (dynamic_cast<const HttpURL *>(&link))
        return "HttpURL";
    if (dynamic_cast<const WireGuardURL *>(&link))
        return "WireGuardURL";
    if (dynamic_cast<const H1XrayURL *>(&link))
        return "H1XrayURL";
    if (dynamic_cast<const H2XrayURL *>(&link))
        return "H2XrayURL";
    // Any link type not tested above is reported under this name.
    return "V2RayURL";
}

int runDescribe(const tovana::cli::Args &args)
{
    // Exactly one argument is required; "-" reads the link from standard input through argOrStdin.
    if (args.size() != 1) {
        std::cerr << "usage: tovana-cli describe LINK|-\n";
        return 2;
    }
    // A std::exception from parsing or from the accessors is printed, and exit code 2 is returned.
    try {
        const auto link = tovana::V2ray::parseFromURL(tovana::cli::argOrStdin(args[0]));
        nlohmann::ordered_json out = nlohmann::ordered_json::object();
        out["kind"] = kindOf(*link);
        out["remark"] = link->remark();
        out["address"] = link->address();
        out["port"] = link->port();
        // error_handler_t::replace puts U+FFFD in place of invalid UTF-8 in the remark or address,
        // so dump does not throw.
        std::cout << out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
        return 0;
    } catch (const std::exception &e) {
        std::cerr << e.what() << '\n';
        return 2;
    }
}

const tovana::cli::Registration reg{"describe", "describe LINK|-  print kind, remark, address and port of a share link",
                                    &runDescribe};

}
