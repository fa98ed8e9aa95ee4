#pragma once

#include "account/deviceinfoservice.h"
#include "account/httpbody.h"
#include "account/httperror.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace tovana {

// The one HTTP client: every panel call, node-list download and update check
// goes through the shared instance. Each request carries the "Tovana" user
// agent, the session token (as the "authorization" header and the "auth_data"
// query parameter, when one is stored), the hardware identifier ("X-Hwid")
// and the device name ("X-Device", printable ASCII only). A status outside
// 200 to 299 is a failure; the panel's error text of the last failure is kept
// for resultMess().
//
// Those headers go to the named host only: a redirect is followed within the
// same scheme, host and port, and any other one fails the request. No cookie
// is kept or sent. A JSON body nested deeper than kMaxJsonDepth fails like
// one that does not parse.
//
// get() and post() complete with the body or throw HttpError. The last status
// code and last error text belong to the instance and are overwritten by every
// request; a caller reads them right after its own request failed.
class HttpUtils {
public:
    struct Options {
        QString userAgent = QStringLiteral("Tovana");
        // Time allowed to connect and send the request.
        std::chrono::milliseconds connectTimeout{10'000};
        // Time the peer may stay silent once the request is sent; 0 = no limit.
        std::chrono::milliseconds inactivityTimeout{60'000};
        // Largest body accepted.
        qint64 maxBodyBytes = 32LL * 1024 * 1024;
    };

    using Parameters = QList<QPair<QString, QString>>;

    // `device` null: the process-wide device service at each request.
    HttpUtils();
    explicit HttpUtils(Options options, std::shared_ptr<DeviceInfoService> device = {});
    ~HttpUtils();
    HttpUtils(const HttpUtils &) = delete;
    HttpUtils &operator=(const HttpUtils &) = delete;

    // The shared instance, created on first use.
    static HttpUtils &instance();
    // Replaces the shared instance (tests). Null: the next instance() creates a
    // default one. No request of the old instance may still be running.
    static void setInstance(std::unique_ptr<HttpUtils> replacement);

    // GET `url` (absolute http or https) with `parameters` added to its query.
    QCoro::Task<HttpBody> get(QString url, Parameters parameters = {});
    // POST `url` with `map` as its JSON object body.
    QCoro::Task<HttpBody> post(QString url, nlohmann::ordered_json map);

    std::optional<int> lastStatusCode() const { return _lastStatusCode; }
    std::optional<QString> lastErrorText() const { return _lastErrorText; }
    // " - " and the last error text when there is one; else `result`, or "".
    QString resultMess(const std::optional<QString> &result = std::nullopt) const;

    const Options &options() const { return _options; }
    QNetworkAccessManager *network();

    // The panel's error text in a failure body: the first message of the first
    // non-empty field of `errors`, else `message`; none when the body is not a
    // JSON object or holds neither.
    static std::optional<QString> errorTextOf(const QByteArray &body);

private:
    enum class Method { Get, Post };

    QCoro::Task<HttpBody> send(Method method, QString url, Parameters parameters, QByteArray body);

    Options _options;
    std::shared_ptr<DeviceInfoService> _device;
    QPointer<QNetworkAccessManager> _network;
    std::optional<int> _lastStatusCode;
    std::optional<QString> _lastErrorText;
};

}
