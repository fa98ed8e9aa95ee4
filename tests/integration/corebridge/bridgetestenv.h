#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace tovana {

// What the bridge tests need around the library: fixtures, free loopback ports, port
// checks, child-process listings, and a GET through a proxy.
class BridgeTestEnv
{
public:
    // A fixture from tests/data/corebridge with every "@NAME@" replaced.
    static std::string fixture(const std::string &name, const std::map<std::string, std::string> &values = {});

    // A port nobody is bound to now (the system's choice for 127.0.0.1:0).
    static int freePort();
    static bool accepts(int port);
    static bool canBind(int port);

    // Children of parent (this process by default) whose command name is name,
    // zombies included.
    static std::vector<pid_t> children(const std::string &name, pid_t parent = 0);

    // True once pid has ended (gone, or a zombie nobody reaped yet).
    static bool hasEnded(pid_t pid);

    struct Reply
    {
        long status = 0;
        size_t bytes = 0;
    };
    // One GET through proxyUrl ("socks5h://..." or "http://..."), bounded to 10 s.
    static Reply get(const std::string &url, const std::string &proxyUrl);

    // The text of a string the library returned, released with free as the caller must.
    static std::string take(char *result);

    // Parses "download,upload".
    static std::pair<long long, long long> totals(const std::string &traffic);
};

}
