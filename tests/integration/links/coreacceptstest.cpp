// Every link kind and transport the client reads gives a configuration that the
// core it ships accepts; a link that asks for what the core no longer has is
// refused with the core's own reason. The links go through tovana-cli exactly as
// a user runs it: `tovana-cli link` builds the configuration and `tovana-cli
// check` asks the core (lib/libcore.so beside the program) whether it would run it.
#include <nlohmann/json.hpp>

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const char *const kId = "b831381d-6324-4d53-ad4f-8cda48b30811";
// An X25519 public key, unpadded base64url as REALITY links carry it.
const char *const kRealityKey = "GYu7yyg1JVRDatdvUFNPBSscL_bfLz6LIe3uldEePk8";
// A WireGuard key pair's private half and the peer's public key, padded base64
// ("=" written %3D in the link).
const char *const kWireGuardPrivate = "gFxpCitY6gLiPHSvQB5yVrJuv9hasB2LnMdRdTmi6FE%3D";
const char *const kWireGuardPeer = "llq0wJ80IpPqTTGDsMiXaIdJSLC0EOalmxlb5JjwoGk%3D";
// The SHA-256 of a server certificate, 64 hex digits.
const char *const kCertSha256 = "e32840e5e6dc028e61fa787ec0452fa5611730a3be04c67cbb78f45cebc90f1b";
// Shadowsocks 2022 keys: base64 of 16 and 32 random bytes, percent-encoded.
const char *const kSs2022Key16 = "jNZXrDiLba%2ByTR4Bc3TQug%3D%3D";
const char *const kSs2022Key32 = "ohK3wK1W5zYnZwMN0wWFPaYLIu33FCPnV%2BPHetxhf%2Bk%3D";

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

std::string vless(const std::string &hostPortAndQuery)
{
    return std::string("vless://") + kId + "@" + hostPortAndQuery;
}

struct CoreCase {
    const char *name;
    std::string link;
    // Null: the core accepts the configuration. Otherwise a piece of the reason
    // the core gives for refusing it.
    const char *refusal = nullptr;
};

void PrintTo(const CoreCase &c, std::ostream *os)
{
    *os << c.name;
}

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// tovana-cli with `args` and `input` on its standard input, at most a minute.
// It finds the core library beside itself and reads no settings of the machine.
CliRun cli(const QStringList &args, const QByteArray &input = QByteArray())
{
    QProcess process;
    auto env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TOVANA_CORE_LIBRARY"));
    env.insert(QStringLiteral("TOVANA_CONFIG_FILE"), QStringLiteral("/nonexistent/tovana-config.json"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(TOVANA_CLI_PATH), args);
    if (!process.waitForStarted(10000))
        return {-1, {}, process.errorString().toStdString()};
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return {-1, {}, "tovana-cli did not finish"};
    }
    const bool crashed = process.exitStatus() != QProcess::NormalExit;
    return {crashed ? -1 : process.exitCode(), process.readAllStandardOutput().toStdString(),
            (crashed ? "crashed: " : "") + process.readAllStandardError().toStdString()};
}

class CoreAccepts : public ::testing::TestWithParam<CoreCase> {};

TEST_P(CoreAccepts, CoreCheckGivesTheExpectedVerdict)
{
    const CoreCase &c = GetParam();
    const CliRun built = cli({QStringLiteral("link"), QStringLiteral("-")}, QByteArray::fromStdString(c.link + "\n"));
    ASSERT_EQ(built.exitCode, 0) << c.link << "\n" << built.err;
    const auto config = nlohmann::ordered_json::parse(built.out);
    ASSERT_EQ(config["outbounds"][0]["tag"], "proxy");

    // Kept in the build tree, to be read when a case fails.
    const char *binaryDir = std::getenv("TOVANA_BINARY_DIR");
    const fs::path dir = fs::path(binaryDir ? binaryDir : ".") / "links-core" / c.name;
    fs::create_directories(dir);
    const fs::path configFile = dir / "config.json";
    std::ofstream(configFile) << built.out;

    const CliRun check = cli({QStringLiteral("check"), QString::fromStdString(configFile.string())});
    if (!c.refusal) {
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err << "\n" << built.out;
        EXPECT_EQ(check.out, "OK\n");
    } else {
        EXPECT_EQ(check.exitCode, 1) << check.out << check.err << "\n" << built.out;
        EXPECT_NE(check.out.find(c.refusal), std::string::npos) << check.out << check.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, CoreAccepts,
    ::testing::Values(
        // VMess
        CoreCase{"vmess_tcp", vmess({{"port", 443}})},
        CoreCase{"vmess_tcp_http_header",
                 vmess({{"port", "80"}, {"net", "tcp"}, {"type", "http"}, {"host", "a.com,b.com"}, {"path", "/x"}})},
        CoreCase{"vmess_ws_tls", vmess({{"port", 443}, {"net", "ws"}, {"host", "cdn.example.net"}, {"path", "/ray"},
                                        {"tls", "tls"}, {"alpn", "h2,http/1.1"}, {"scy", "aes-128-gcm"}})},
        CoreCase{"vmess_grpc_tls", vmess({{"port", 443}, {"net", "grpc"}, {"path", "vm-grpc"}, {"tls", "tls"},
                                          {"sni", "grpc.example.net"}})},
        CoreCase{"vmess_httpupgrade", vmess({{"port", 80}, {"net", "httpupgrade"}, {"path", "/up"}})},
        CoreCase{"vmess_xhttp_tls", vmess({{"port", 443}, {"net", "xhttp"}, {"host", "x.example.net"},
                                           {"path", "/xh"}, {"tls", "tls"}})},
        CoreCase{"vmess_kcp", vmess({{"port", 443}, {"net", "kcp"}, {"type", "none"}})},
        // VLESS
        CoreCase{"vless_tcp_tls", vless("v.example.net:443?security=tls&sni=v.example.net&fp=chrome")},
        CoreCase{"vless_tcp_tls_pinned", vless("v.example.net:443?security=tls&sni=v.example.net&pcs=")
                                             + kCertSha256},
        CoreCase{"vless_reality_vision",
                 vless("r.example.net:443?type=tcp&security=reality&sni=www.example.org&fp=chrome&pbk=")
                     + kRealityKey + "&sid=6ba85179e30d4fc2&flow=xtls-rprx-vision#REALITY"},
        CoreCase{"vless_ws_tls", vless("v.example.net:443?type=ws&host=cdn.example.net&path=%2Fws&security=tls")},
        CoreCase{"vless_grpc_tls_multi",
                 vless("g.example.net:443?type=grpc&serviceName=svc&mode=multi&security=tls&sni=g.example.net")},
        CoreCase{"vless_grpc_reality", vless("g.example.net:443?type=grpc&serviceName=svc&security=reality"
                                             "&sni=www.example.org&pbk=")
                                           + kRealityKey + "&sid=a1"},
        CoreCase{"vless_xhttp_tls", vless("x.example.net:443?type=xhttp&host=x.example.net&path=%2Fxh&mode=auto"
                                          "&security=tls&sni=x.example.net")},
        CoreCase{"vless_xhttp_packet_up", vless("x.example.net:80?type=xhttp&path=%2Fxh&mode=packet-up")},
        CoreCase{"vless_httpupgrade_tls",
                 vless("u.example.net:443?type=httpupgrade&host=u.example.net&path=%2Fup&security=tls")},
        CoreCase{"vless_kcp", vless("[2001:db8::1]:443?type=kcp")},
        // A disguise header or a seed is written as the link gives it; this
        // core dropped both (its reason names their replacement).
        CoreCase{"vless_kcp_header_and_seed", vless("[2001:db8::1]:443?type=kcp&headerType=wechat-video&seed=s33d"),
                 "mkcp header & seed"},
        // Trojan
        CoreCase{"trojan_tcp", "trojan://p%40ss@t.example.net:443?sni=t.example.net#Trojan"},
        CoreCase{"trojan_ws", "trojan://pw@t.example.net:443?type=ws&host=w.example.net&path=%2Ftr"},
        CoreCase{"trojan_grpc", "trojan://pw@t.example.net:443?type=grpc&serviceName=tr&sni=t.example.net"},
        // Shadowsocks: the AEAD ciphers and the 2022 ones, whose password is a key
        CoreCase{"shadowsocks_aes128", "ss://" + base64("aes-128-gcm:secret") + "@s.example.net:8388#SS"},
        CoreCase{"shadowsocks_aes256", "ss://aes-256-gcm:secret@1.2.3.4:8388"},
        CoreCase{"shadowsocks_chacha", "ss://chacha20-ietf-poly1305:secret@s.example.net:8388"},
        CoreCase{"shadowsocks_xchacha", "ss://xchacha20-ietf-poly1305:secret@s.example.net:8388"},
        CoreCase{"shadowsocks_ws", "ss://aes-128-gcm:secret@s.example.net:443?type=ws&path=%2Fss&host=s.example.net"},
        CoreCase{"shadowsocks_2022_aes128",
                 std::string("ss://2022-blake3-aes-128-gcm:") + kSs2022Key16 + "@s.example.net:8388#SS2022"},
        CoreCase{"shadowsocks_2022_aes256",
                 std::string("ss://2022-blake3-aes-256-gcm:") + kSs2022Key32 + "@s.example.net:8388"},
        // SOCKS and HTTP proxies
        CoreCase{"socks_noauth", "socks://s.example.net:1080"},
        CoreCase{"socks_auth", "socks://" + base64("alice:secret") + "@s.example.net:1080"},
        CoreCase{"http_noauth", "http://h.example.net:8080"},
        CoreCase{"http_auth", "http://bob:pa%24%24@h.example.net:3128#Office"},
        // WireGuard
        CoreCase{"wireguard", std::string("wireguard://") + kWireGuardPrivate + "@w.example.net:51820?publickey="
                                  + kWireGuardPeer + "&address=172.16.0.2%2F32"},
        CoreCase{"wireguard_dual_stack",
                 std::string("wireguard://") + kWireGuardPrivate + "@[2001:db8::9]:2408?publickey=" + kWireGuardPeer
                     + "&presharedkey=" + kWireGuardPeer
                     + "&address=172.16.0.2%2F32,fd00::2%2F128&reserved=1,2,3&mtu=1280&keepalive=25"
                       "&allowedips=0.0.0.0%2F0,::%2F0#WG"},
        // Hysteria 2 with the server's certificate pinned
        CoreCase{"hysteria2_pinned",
                 std::string("hysteria2://secret@h2.example.net:443?sni=h2.example.net&pcs=") + kCertSha256},
        CoreCase{"hysteria2_pinned_alpn_bandwidth",
                 std::string("hysteria2://user:secret@203.0.113.5:8443?alpn=h3&up=50&down=100&pcs=") + kCertSha256},
        // Refused by the core, with its reason
        CoreCase{"hysteria_version1", "hysteria://auth@h1.example.net:36712?up=50&down=100&peer=h1.example.net",
                 "version != 2"},
        CoreCase{"vless_quic", vless("v.example.net:443?type=quic&quicSecurity=aes-128-gcm&key=k&headerType=srtp"),
                 "QUIC"},
        CoreCase{"vmess_quic", vmess({{"port", 443}, {"net", "quic"}, {"type", "wechat-video"}}), "QUIC"},
        CoreCase{"vmess_h2_tls", vmess({{"port", 443}, {"net", "h2"}, {"host", "h2.example.net"}, {"path", "/h2"},
                                        {"tls", "tls"}}),
                 "HTTP transport"},
        CoreCase{"vless_http", vless("v.example.net:443?type=http&host=v.example.net&path=%2F&security=tls"),
                 "HTTP transport"},
        CoreCase{"hysteria2_insecure_without_pin", "hysteria2://secret@h2.example.net:443?insecure=1",
                 "allowInsecure"}),
    [](const auto &info) { return info.param.name; });

}
