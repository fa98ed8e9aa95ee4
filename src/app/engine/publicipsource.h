#pragma once

#include <QString>
#include <QUrl>

#include <QCoroTask>

#include <optional>

namespace tovana {

// The answer of a public-IP lookup: the HTTP status and the body as UTF-8.
struct PublicIpResponse {
    int statusCode = 0;
    QString body;
};

// Where the connection controller asks for the public IP address. The
// product's PublicIpClient does HTTP; tests answer as they need.
class PublicIpSource {
public:
    virtual ~PublicIpSource() = default;

    // GET `url` directly (socksPort absent) or through the SOCKS5 proxy at
    // 127.0.0.1:socksPort. Completes with any HTTP answer, whatever its
    // status; throws std::runtime_error when no answer arrived (refused,
    // timed out, too large).
    virtual QCoro::Task<PublicIpResponse> request(QUrl url, std::optional<int> socksPort) = 0;
};

}
