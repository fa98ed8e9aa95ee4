#pragma once

#include "engine/controllertimings.h"
#include "engine/publicipsource.h"

#include <QtGlobal>

#include <chrono>

namespace tovana {

// The public-IP lookup over HTTP. Every request asks for JSON and forbids
// caches ("Accept: application/json", "Cache-Control: no-cache, no-store",
// "Pragma: no-cache") and runs on a network manager of its own that is
// closed when the request ends, so no connection outlives it.
//
// Directly, the whole request gets `directTimeout`. Through the SOCKS5
// proxy, connecting, the response head and the body get `socksStepTimeout`
// each; host names are resolved by the proxy.
//
// Redirects are followed when they are no less safe (never from https to
// http), at most `kMaxRedirects` of them; the request carries nothing secret,
// so another host may answer. A longer chain fails ("too many redirects");
// a redirect from https to http is not followed.
class PublicIpClient : public PublicIpSource {
public:
    // Bodies beyond this are refused: the answer is a small JSON object.
    static constexpr qint64 kMaxBodyBytes = 64 * 1024;
    // A lookup service moves its address once, perhaps twice; never more.
    static constexpr int kMaxRedirects = 3;

    PublicIpClient() = default;
    explicit PublicIpClient(const ControllerTimings &timings)
        : _directTimeout(timings.publicIpDirectTimeout)
        , _socksStepTimeout(timings.publicIpSocksStepTimeout)
    {
    }

    QCoro::Task<PublicIpResponse> request(QUrl url, std::optional<int> socksPort) override;

private:
    std::chrono::milliseconds _directTimeout{8000};
    std::chrono::milliseconds _socksStepTimeout{8000};
};

}
