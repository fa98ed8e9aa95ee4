// Parsing speed of share links: 10,000 links of every kind and transport.
// Goals on the 2-core build machine (CPU time medians): one link from text to
// outbound1 within 5 µs, the 10,000 within 50 ms.
#include "links/v2ray.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Standard Base64 with '=' padding. For example, with "ab" left over, v = 0x616200 and the indices
// are 24, 22 and 8, which gives "YWI=".
std::string base64(const std::string &bytes)
{
    static const char *a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size rather than i < size - 2, so inputs shorter than two bytes cannot
    // underflow the unsigned size.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], a[v & 63]};
    }
    // A remainder of zero adds nothing, and input that is a multiple of three gets no padding.
    if (bytes.size() - i == 1) {
        const unsigned v = (unsigned char)bytes[i] << 16;
        out += {a[v >> 18], a[(v >> 12) & 63], '=', '='};
    } else if (bytes.size() - i == 2) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += {a[v >> 18], a[(v >> 12) & 63], a[(v >> 6) & 63], '='};
    }
    return out;
}

// Each link is pushed once per value of i, so i also counts the links. The kind comes from i % 9
// and the transport from i % 8. For example, i = 10 gives a VLESS link over h2 with tls, because
// 10 is even.
std::vector<std::string> makeLinks(std::size_t count)
{
    const char *nets[] = {"tcp", "ws", "h2", "grpc", "kcp", "quic", "httpupgrade", "xhttp"};
    std::vector<std::string> links;
    links.reserve(count);
    for (std::size_t i = 0; links.size() < count; ++i) {
        const std::string n = std::to_string(i);
        const std::string net = nets[i % 8];
        const std::string host = "node" + n + ".example.net";
        switch (i % 9) {
        case 0:
            links.push_back("vmess://" + base64("{\"v\":\"2\",\"ps\":\"VN " + n + "\",\"add\":\"" + host
                                                + "\",\"port\":\"443\",\"id\":\"b831381d-6324-4d53-ad4f-8cda48b30811\","
                                                  "\"aid\":\"0\",\"net\":\"" + net + "\",\"type\":\"none\",\"host\":\"cdn."
                                                + host + "\",\"path\":\"/ray\",\"tls\":\"tls\",\"sni\":\"\",\"alpn\":\"h2,http/1.1\"}"));
            break;
        case 1:
            links.push_back("vless://b831381d-6324-4d53-ad4f-8cda48b30811@" + host + ":443?encryption=none&security="
                            + (i % 2 ? "reality" : "tls") + "&sni=www.example.com&fp=chrome&pbk=SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB"
                            "&sid=6ba85179&type=" + net + "&host=" + host + "&path=%2Fws&serviceName=svc#VLESS%20" + n);
            break;
        case 2:
            links.push_back("trojan://p%40ssword" + n + "@" + host + ":443?type=" + net + "&sni=" + host + "#Trojan+" + n);
            break;
        case 3:
            links.push_back("ss://" + base64("aes-256-gcm:secret" + n) + "@" + host + ":8388#SS%20" + n);
            break;
        case 4:
            links.push_back("ss://aes-128-gcm:pw" + n + "@" + host + ":443?type=" + net + "&host=" + host + "&path=%2Fss");
            break;
        case 5:
            // Because 9 is odd, i values that give case 5 alternate in parity, so socks and http
            // links alternate.
            links.push_back((i % 2 ? "socks://" : "http://") + base64("user:pass" + n) + "@" + host + ":1080#P" + n);
            break;
        case 6:
            links.push_back("wireguard://cHJpdmF0ZWtleQ%3D%3D@" + host + ":2408?publickey=cHVibGlj%2Bkey%3D"
                            "&address=172.16.0.2%2F32&reserved=1,2,3&mtu=1280#WG" + n);
            break;
        case 7:
            links.push_back("hysteria2://auth" + n + "@" + host + ":443?obfs=salamander&obfs-password=x&sni=" + host
                            + "&insecure=0#H2%20" + n);
            break;
        default:
            links.push_back("hysteria://auth@" + host + ":36712?up=50&down=100&obfs=xplus&obfsParam=m&alpn=h3#H1");
            break;
        }
    }
    return links;
}

const std::vector<std::string> &links()
{
    // Built on the first call and shared by every benchmark; that first call comes before each
    // timed loop, so generating the links is never measured.
    static const std::vector<std::string> all = makeLinks(10000);
    return all;
}

// One link per iteration, cycling through the 10,000: construction through outbound1.
void BM_ParseLink(benchmark::State &state)
{
    const auto &all = links();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto link = tovana::V2ray::parseFromURL(all[i]);
        // DoNotOptimize keeps the outbound alive, so the compiler cannot drop the parse as unused.
        benchmark::DoNotOptimize(link->outbound1());
        i = (i + 1) % all.size();
    }
    // One link per iteration, so the items-per-second rate is links per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseLink);

// The same through takeOutbound1, the form the configuration builder uses.
void BM_ParseLinkTakeOutbound(benchmark::State &state)
{
    const auto &all = links();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto link = tovana::V2ray::parseFromURL(all[i]);
        benchmark::DoNotOptimize(link->takeOutbound1());
        i = (i + 1) % all.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseLinkTakeOutbound);

// getFullConfiguration of an already parsed link.
void BM_GetFullConfiguration(benchmark::State &state)
{
    // All 10,000 links are parsed before the timed loop, so only getFullConfiguration is measured.
    std::vector<std::unique_ptr<tovana::V2RayURL>> parsed;
    for (const auto &l : links())
        parsed.push_back(tovana::V2ray::parseFromURL(l));
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(parsed[i]->getFullConfiguration());
        i = (i + 1) % parsed.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetFullConfiguration);

// The whole batch: 10,000 links parsed to their outbounds.
void BM_Parse10000(benchmark::State &state)
{
    const auto &all = links();
    for (auto _ : state) {
        for (const auto &l : all)
            benchmark::DoNotOptimize(tovana::V2ray::parseFromURL(l)->outbound1());
    }
    // Each iteration parses the whole batch, so items are counted as 10,000 per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}
BENCHMARK(BM_Parse10000)->Unit(benchmark::kMillisecond);

}

// Supplies main; no Qt application object is created for these benchmarks.
BENCHMARK_MAIN();
