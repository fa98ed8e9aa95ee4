// Every link kind and transport that V2Ray 4.34 knows must give a configuration
// that the core accepts. The links go through tovana-cli exactly as a user runs it.
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const char *const kId = "b831381d-6324-4d53-ad4f-8cda48b30811";

std::string base64(const std::string &bytes)
{
    static const char *a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], a[v & 63]};
    }
    if (bytes.size() - i == 1) {
        const unsigned v = (unsigned char)bytes[i] << 16;
        out += {a[v >> 18], a[(v >> 12) & 63], '=', '='};
    } else if (bytes.size() - i == 2) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], '='};
    }
    return out;
}

std::string vmess(nlohmann::ordered_json payload)
{
    payload["add"] = "core.example.net";
    payload["id"] = kId;
    return "vmess://" + base64(payload.dump());
}

struct CoreCase {
    const char *name;
    std::string link;
};

void PrintTo(const CoreCase &c, std::ostream *os)
{
    *os << c.name;
}

std::string findV2ray()
{
    for (const char *candidate : {"/usr/bin/v2ray", "/usr/local/bin/v2ray"}) {
        if (::access(candidate, X_OK) == 0)
            return candidate;
    }
    return std::string();
}

std::string readFile(const fs::path &path)
{
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs a shell command with a time bound; returns its exit status.
int run(const std::string &command)
{
    const int status = std::system(("timeout 60 " + command).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class CoreAccepts : public ::testing::TestWithParam<CoreCase> {};

TEST_P(CoreAccepts, V2rayTestPasses)
{
    const std::string v2ray = findV2ray();
    if (v2ray.empty())
        GTEST_SKIP() << "v2ray is not installed";

    const fs::path dir = fs::path(std::getenv("TOVANA_BINARY_DIR") ? std::getenv("TOVANA_BINARY_DIR") : ".")
                         / "links-core" / GetParam().name;
    fs::create_directories(dir);
    const fs::path linkFile = dir / "link.txt";
    const fs::path configFile = dir / "config.json";
    const fs::path coreLog = dir / "v2ray.log";
    std::ofstream(linkFile) << GetParam().link << '\n';

    ASSERT_EQ(run(std::string("'") + TOVANA_CLI_PATH + "' link - < '" + linkFile.string() + "' > '"
                  + configFile.string() + "'"),
              0)
        << GetParam().link;
    const auto config = nlohmann::ordered_json::parse(readFile(configFile));
    ASSERT_EQ(config["outbounds"][0]["tag"], "proxy");

    const int code = run("'" + v2ray + "' -test -config '" + configFile.string() + "' > '" + coreLog.string() + "' 2>&1");
    EXPECT_EQ(code, 0) << readFile(coreLog) << "\n" << readFile(configFile);
}

INSTANTIATE_TEST_SUITE_P(
    Links, CoreAccepts,
    ::testing::Values(
        CoreCase{"vmess_tcp", vmess({{"port", 443}})},
        CoreCase{"vmess_tcp_http_header",
                 vmess({{"port", "80"}, {"net", "tcp"}, {"type", "http"}, {"host", "a.com,b.com"}, {"path", "/x"}})},
        CoreCase{"vmess_ws_tls", vmess({{"port", 443}, {"net", "ws"}, {"host", "cdn.example.net"}, {"path", "/ray"},
                                        {"tls", "tls"}, {"alpn", "h2,http/1.1"}, {"scy", "aes-128-gcm"}})},
        CoreCase{"vmess_h2_tls", vmess({{"port", 443}, {"net", "h2"}, {"host", "h2.example.net"}, {"path", "/h2"},
                                        {"tls", "tls"}})},
        CoreCase{"vmess_quic", vmess({{"port", 443}, {"net", "quic"}, {"type", "wechat-video"}})},
        CoreCase{"vmess_kcp", vmess({{"port", 443}, {"net", "kcp"}, {"type", "none"}})},
        CoreCase{"vless_tcp_tls", std::string("vless://") + kId + "@v.example.net:443?security=tls&sni=v.example.net&fp=chrome"},
        CoreCase{"vless_ws_tls", std::string("vless://") + kId + "@v.example.net:443?type=ws&host=cdn.example.net&path=%2Fws&security=tls"},
        CoreCase{"vless_h2", std::string("vless://") + kId + "@v.example.net:443?type=http&host=v.example.net&path=%2F&security=tls"},
        CoreCase{"vless_quic", std::string("vless://") + kId + "@v.example.net:443?type=quic&quicSecurity=aes-128-gcm&key=k&headerType=srtp"},
        CoreCase{"vless_kcp", std::string("vless://") + kId + "@[2001:db8::1]:443?type=kcp&headerType=wechat-video&seed=s33d"},
        CoreCase{"trojan_tcp", "trojan://p%40ss@t.example.net:443?sni=t.example.net#Trojan"},
        CoreCase{"trojan_ws", "trojan://pw@t.example.net:443?type=ws&host=w.example.net&path=%2Ftr"},
        CoreCase{"shadowsocks_aes128", "ss://" + base64("aes-128-gcm:secret") + "@s.example.net:8388#SS"},
        CoreCase{"shadowsocks_aes256", "ss://aes-256-gcm:secret@1.2.3.4:8388"},
        CoreCase{"shadowsocks_chacha", "ss://chacha20-ietf-poly1305:secret@s.example.net:8388"},
        CoreCase{"shadowsocks_ws", "ss://aes-128-gcm:secret@s.example.net:443?type=ws&path=%2Fss&host=s.example.net"},
        CoreCase{"socks_noauth", "socks://s.example.net:1080"},
        CoreCase{"socks_auth", "socks://" + base64("alice:secret") + "@s.example.net:1080"},
        CoreCase{"http_auth", "http://bob:pa%24%24@h.example.net:3128#Office"}),
    [](const auto &info) { return info.param.name; });

}
