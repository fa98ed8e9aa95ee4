#pragma once

#include <QByteArray>

#include <optional>
#include <stdexcept>
#include <string>

namespace tovana {

// Why an HttpUtils request failed. The message never holds the token or
// another secret of the request.
class HttpError : public std::runtime_error {
public:
    enum class Kind {
        BadResponse,     // an answer with a status outside 200 to 299
        ConnectTimeout,  // no connection within the connect timeout
        ReceiveTimeout,  // the peer went silent for the inactivity timeout
        Connection,      // refused, reset, unreachable, TLS...
        TooLarge,        // the body exceeded the size limit
        BadBody,         // a body labelled as JSON that does not parse
        BadUrl,          // not an absolute http(s) URL
    };

    HttpError(Kind kind, std::optional<int> statusCode, const std::string &message, QByteArray body = {})
        : std::runtime_error(message)
        , _kind(kind)
        , _statusCode(statusCode)
        , _body(std::move(body))
    {
    }

    Kind kind() const { return _kind; }
    // The answer's status; none when no answer arrived.
    std::optional<int> statusCode() const { return _statusCode; }
    const QByteArray &body() const { return _body; }

private:
    Kind _kind;
    std::optional<int> _statusCode;
    QByteArray _body;
};

}
