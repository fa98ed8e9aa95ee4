/*
 * Measures latency with one libcurl GET sent through a core's local proxy inbound. The body is
 * counted and discarded, and the result is curl's total time rounded to milliseconds. Any transfer
 * error or timeout, or a status outside 200 to 399, gives -1.
 */
#include "delayprobe.h"

#include "curlruntime.h"

#include <curl/curl.h>

#include <memory>

namespace tovana {

namespace {

constexpr size_t maxBody = 1024 * 1024;

size_t discardBody(char *, size_t size, size_t count, void *user)
{
    auto *received = static_cast<size_t *>(user);
    *received += size * count;
    // Returning less than size*count makes curl abort with a write error, so a body over 1 MiB
    // fails the probe.
    return *received > maxBody ? 0 : size * count; // a probe answer is tiny; stop a stream
}

std::string hostForUrl(const std::string &host)
{
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}

int64_t DelayProbe::measure(const std::string &url, const Proxy &proxy)
{
    if (url.empty() || proxy.port <= 0)
        return -1;
    CurlRuntime::ensureInitialized();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle)
        return -1;
    CURL *c = handle.get();
    const std::string proxyUrl = proxy.scheme + "://" + hostForUrl(proxy.host) + ":" + std::to_string(proxy.port);
    size_t received = 0;

    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // The URL comes from a setting: only web requests, no file:// or other schemes.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_PROXY, proxyUrl.c_str());
    // An empty NOPROXY overrides any no_proxy environment setting, so no host bypasses the proxy.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "");
    // Redirects are not followed: a 3xx counts as the answer, and its time is what is measured.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &received);
    // Timeouts work without signals, which keeps the probe usable from any thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeout.count()));
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Tovana");

    if (curl_easy_perform(c) != CURLE_OK)
        return -1;
    long status = 0;
    curl_off_t micros = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_getinfo(c, CURLINFO_TOTAL_TIME_T, &micros);
    if (status < 200 || status >= 400)
        return -1;
    // Rounded to the nearest millisecond: 1499 µs gives 1 ms and 1500 µs gives 2 ms.
    const int64_t millis = (static_cast<int64_t>(micros) + 500) / 1000;
    return millis < 1 ? 1 : millis; // 0 would read as a failed probe
}

}
