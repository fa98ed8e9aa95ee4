/*
 * Static helpers for the core-bridge tests, built on POSIX sockets, Linux /proc and libcurl.
 * Fixtures are read under TOVANA_SOURCE_DIR with their markers filled in. Port checks touch
 * loopback only. Process checks parse /proc/<pid>/stat. get() counts response bytes without
 * keeping them, and take() copies and frees strings handed out by the library.
 */
#include "bridgetestenv.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tovana {

namespace {

int loopbackSocket(int port, sockaddr_in &addr)
{
    // A zeroed loopback address with the port in network order; port 0 lets bind pick one.
    addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

// Only adds each chunk's size to reply.bytes. Returning the full count tells curl the data was
// handled; a smaller value would abort the transfer.
size_t countBytes(char *, size_t size, size_t count, void *user)
{
    *static_cast<size_t *>(user) += size * count;
    return size * count;
}

}

std::string BridgeTestEnv::fixture(const std::string &name, const std::map<std::string, std::string> &values)
{
    const char *source = std::getenv("TOVANA_SOURCE_DIR");
    // With the variable unset, the path starts at "/tests/...". Errors name the path that was
    // tried.
    const std::string path = std::string(source ? source : "") + "/tests/data/corebridge/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing fixture " + path);
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    for (const auto &[key, value] : values) {
        const std::string marker = "@" + key + "@";
        // Each search resumes after the inserted value, so a value containing its own marker is
        // not replaced again. Keys run in std::map order. Example: "@PORT@:@PORT@" with PORT=1080
        // gives "1080:1080".
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
            text.replace(at, marker.size(), value);
    }
    return text;
}

int BridgeTestEnv::freePort()
{
    sockaddr_in addr;
    const int fd = loopbackSocket(0, addr);
    socklen_t len = sizeof addr;
    int port = 0;
    // Binding to port 0 and reading it back with getsockname yields the chosen port; 0 if either
    // call fails. The socket closes at once, so the port is free only at that moment.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
        port = ntohs(addr.sin_port);
    ::close(fd);
    return port;
}

bool BridgeTestEnv::accepts(int port)
{
    sockaddr_in addr;
    const int fd = loopbackSocket(port, addr);
    // True only when something is listening and the blocking connect completes.
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

bool BridgeTestEnv::canBind(int port)
{
    sockaddr_in addr;
    const int fd = loopbackSocket(port, addr);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

bool BridgeTestEnv::hasEnded(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // An unreadable stat file means the process is gone.
    if (!std::getline(stat, line))
        return true;
    const auto close = line.rfind(')');
    // The state is two characters after the last ')', because the command name may itself contain
    // ')' or spaces. Example: "1234 (xray) Z 1" gives 'Z', a zombie.
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

std::vector<pid_t> BridgeTestEnv::children(const std::string &name, pid_t parent)
{
    std::vector<pid_t> result;
    // A parent of 0 or below means this process.
    const pid_t self = parent > 0 ? parent : ::getpid();
    DIR *proc = ::opendir("/proc");
    if (!proc)
        return result;
    while (dirent *entry = ::readdir(proc)) {
        const std::string pid = entry->d_name;
        // Only all-digit entries in /proc are processes.
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        // A process that vanished after readdir leaves an empty line and is skipped.
        if (open == std::string::npos || close == std::string::npos)
            continue;
        // The name must match exactly; Linux truncates comm to 15 characters.
        const std::string comm = line.substr(open + 1, close - open - 1);
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == self && comm == name)
            result.push_back(std::stoi(pid));
    }
    ::closedir(proc);
    return result;
}

BridgeTestEnv::Reply BridgeTestEnv::get(const std::string &url, const std::string &proxyUrl)
{
    Reply reply;
    CURL *c = curl_easy_init();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // The scheme of proxyUrl selects SOCKS or HTTP; with socks5h the proxy resolves host names.
    curl_easy_setopt(c, CURLOPT_PROXY, proxyUrl.c_str());
    // Without signals, curl's timeout does not interfere with other threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, countBytes);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.bytes);
    // status stays 0 on any curl failure, including a timeout, though bytes may already be
    // counted.
    if (curl_easy_perform(c) == CURLE_OK)
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_easy_cleanup(c);
    return reply;
}

std::string BridgeTestEnv::take(char *result)
{
    // A null pointer throws; otherwise the text is copied before the memory is released with free.
    if (!result)
        throw std::runtime_error("the library returned no string");
    std::string text(result);
    std::free(result);
    return text;
}

std::pair<long long, long long> BridgeTestEnv::totals(const std::string &traffic)
{
    const auto comma = traffic.find(',');
    if (comma == std::string::npos)
        throw std::runtime_error("traffic without a comma: " + traffic);
    // Example: "1024,2048" gives {1024, 2048}. std::stoll throws when either part is not a number.
    return {std::stoll(traffic.substr(0, comma)), std::stoll(traffic.substr(comma + 1))};
}

}
