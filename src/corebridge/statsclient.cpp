/*
 * Queries a core's gRPC StatsService with libcurl over cleartext HTTP/2 on loopback and turns the
 * reply into inbound traffic totals. query() sends an empty QueryStats request to the service name
 * it was given. When the answer carries grpc-status 12, it tries the other known name and keeps
 * that one if it works. call() collects the body through onBody, capped at 8 MiB, and the
 * grpc-status through onHeader; StatsResponse then parses the frame and sums the counters. Every
 * call reuses one easy handle, so calls must not overlap.
 */
#include "statsclient.h"

#include "curlruntime.h"

#include <curl/curl.h>

#include <string_view>

namespace tovana {

namespace {

constexpr const char *xrayService = "xray.app.stats.command.StatsService";
constexpr const char *v2rayService = "v2ray.core.app.stats.command.StatsService";
// A larger body marks the exchange as too large and fails the call.
constexpr size_t maxBody = 8 * 1024 * 1024;

struct Exchange
{
    std::string body;
    std::string grpcStatus;
    bool tooLarge = false;
};

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    auto *exchange = static_cast<Exchange *>(user);
    const size_t n = size * count;
    // Returning less than n makes libcurl abort the transfer with a write error, so
    // curl_easy_perform fails as well.
    if (exchange->body.size() + n > maxBody) {
        exchange->tooLarge = true;
        return 0;
    }
    exchange->body.append(data, n);
    return n;
}

// Headers and trailers both come here; grpc-status may be in either.
size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *exchange = static_cast<Exchange *>(user);
    const size_t n = size * count;
    std::string_view line(data, n);
    constexpr std::string_view name = "grpc-status:";
    // A line must be longer than the name to carry a value. The name is compared without regard to
    // case, so "Grpc-Status: 12\r\n" yields "12".
    if (line.size() > name.size()) {
        std::string lower(line.substr(0, name.size()));
        for (char &c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (lower == name) {
            std::string_view value = line.substr(name.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
                value.remove_prefix(1);
            while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
                value.remove_suffix(1);
            exchange->grpcStatus.assign(value);
        }
    }
    // Every header line is accepted; returning n keeps the transfer going.
    return n;
}

}

StatsClient::StatsClient(int port, std::string serviceName, std::string apiInboundTag)
    : port_(port), service_(std::move(serviceName)), apiInboundTag_(std::move(apiInboundTag))
{
    // Global initialisation is requested before the easy handle is made; if curl_easy_init fails,
    // curl_ stays null and every call() fails.
    CurlRuntime::ensureInitialized();
    curl_ = curl_easy_init();
}

StatsClient::~StatsClient()
{
    if (curl_)
        curl_easy_cleanup(curl_);
}

std::optional<TrafficTotals> StatsClient::query()
{
    std::string body;
    Outcome outcome = call(service_, body);
    if (outcome == Outcome::Unimplemented) {
        // A core that names its service the other way (Xray versus V2Ray builds).
        const std::string other = service_ == xrayService ? v2rayService : xrayService;
        outcome = call(other, body);
        if (outcome == Outcome::Ok)
            service_ = other;
    }
    if (outcome != Outcome::Ok)
        return std::nullopt;
    const auto stats = StatsResponse::parse(body);
    if (!stats)
        return std::nullopt;
    // The API inbound's own counters are left out of the sums.
    return StatsResponse::inboundTotals(*stats, apiInboundTag_);
}

StatsClient::Outcome StatsClient::call(const std::string &service, std::string &body)
{
    if (!curl_)
        return Outcome::Failed;
    const std::string url = "http://127.0.0.1:" + std::to_string(port_) + "/" + service + "/QueryStats";
    // request must outlive curl_easy_perform, because CURLOPT_POSTFIELDS points into it without
    // copying.
    const std::string request = StatsResponse::emptyRequestFrame();
    Exchange exchange;

    curl_slist *headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/grpc");
    headers = curl_slist_append(headers, "TE: trailers");

    CURL *c = curl_;
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Only plain http is allowed, so no other scheme can be used.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_PROXY, ""); // never through a proxy from the environment
    // gRPC needs HTTP/2, and without TLS there is nothing to negotiate it, so the client speaks
    // HTTP/2 from the first byte.
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_2_PRIOR_KNOWLEDGE);
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &exchange);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &exchange);
    // This stops libcurl from using signals for timeouts, which matters when the process has many
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // libcurl 7.88 breaks the second stream on a reused prior-knowledge HTTP/2
    // connection ("Error in the HTTP2 framing layer"); one connection per query.
    curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);
    // Both limits are short because the server is on loopback; a stalled core fails the query
    // within two seconds.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, 1000L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 2000L);

    const CURLcode result = curl_easy_perform(c);
    long status = 0;
    // status stays 0 when no response arrived, which counts as a failure below.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);

    if (result != CURLE_OK || status != 200 || exchange.tooLarge)
        return Outcome::Failed;
    // gRPC status 12 is UNIMPLEMENTED, which query() takes to mean the wrong service name.
    if (exchange.grpcStatus == "12")
        return Outcome::Unimplemented;
    // A missing grpc-status counts as success; any value other than 0 or 12 is a failure.
    if (!exchange.grpcStatus.empty() && exchange.grpcStatus != "0")
        return Outcome::Failed;
    body = std::move(exchange.body);
    return Outcome::Ok;
}

}
