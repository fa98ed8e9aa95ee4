/*
 * Sends the panel's GET and POST requests through one lazily built QNetworkAccessManager and
 * returns the body as an HttpBody, or throws HttpError. send() adds the stored token and device
 * headers, starts the reply, and watches it with a single-shot timer and size checks whose lambdas
 * share one stop reason. Once the reply finishes, it checks the stop reason, the redirect, the
 * status and the network error, in that order. Each failure records the status and any server
 * error text, which resultMess() reports later. Log lines show URLs through maskedUrl and header
 * names without their values.
 */
#include "account/httputils.h"

#include "account/accountlog.h"
#include "account/iddevice.h"
#include "account/payloadtext.h"
#include "links/externaljson.h"
#include "links/textcodec.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <QCoroNetworkReply>

#include <memory>

namespace tovana {

namespace {

// This deleter defers deletion to the event loop, so a reply or timer is not destroyed while one
// of its own signals is being delivered.
struct DeleteLater {
    void operator()(QObject *o) const
    {
        if (o)
            o->deleteLater();
    }
};

// Panel requests carry their session explicitly; a cookie a server sets is
// neither kept nor sent back, to that host or any other.
class NoCookieJar : public QNetworkCookieJar {
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// A function-local static, created on first use, that holds the object instance() returns.
std::unique_ptr<HttpUtils> &sharedSlot()
{
    static std::unique_ptr<HttpUtils> slot;
    return slot;
}

// Query text of `parameters`, every key and value percent-encoded.
QString encodeQuery(const QString &existing, const HttpUtils::Parameters &parameters)
{
    QString query = existing;
    // Pairs keep their order and are appended after any query the URL already has: "a=1" plus {x,
    // "b c"} gives "a=1&x=b%20c".
    for (const auto &[key, value] : parameters) {
        if (!query.isEmpty())
            query += u'&';
        query += QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'='
            + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    return query;
}

// What a log line may show of a URL: its scheme and host (and port), and the
// path only when it is one of the panel's fixed API paths. Another path can
// carry a token (the node-list URL does); user info and query always can.
QString maskedUrl(const QUrl &url)
{
    static const QRegularExpression apiPath(QStringLiteral("^/api/v3/[A-Za-z_/]+$"));
    QString text = url.scheme() + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
    if (url.port() >= 0)
        text += u':' + QString::number(url.port());
    const QString path = url.path(QUrl::FullyEncoded);
    // So "/api/v3/user/login" is logged, while a path containing a digit or a dot is left out.
    if (apiPath.match(path).hasMatch())
        text += path;
    return text;
}

bool isJsonLabel(const QNetworkReply &reply)
{
    const QString type = reply.header(QNetworkRequest::ContentTypeHeader).toString().toLower();
    // Any type containing "json" counts, for example "application/problem+json".
    return type.contains(QLatin1String("json"));
}

// One trace line: the method, the URL without its query, the header names and
// the body's keys; never a value.
void traceRequest(bool post, const QNetworkRequest &request, const QByteArray &body)
{
    QStringList headers;
    for (const QByteArray &name : request.rawHeaderList())
        headers << QString::fromLatin1(name) + QStringLiteral(": <set>");
    QString line = (post ? QStringLiteral("POST ") : QStringLiteral("GET ")) + maskedUrl(request.url()) + QStringLiteral(" headers [")
        + headers.join(QStringLiteral(", ")) + u']';
    if (post) {
        // Only the body's top-level keys are listed; a body that is not an object gives an empty
        // list.
        const auto map = parseExternalJson(std::string_view(body.constData(), std::size_t(body.size())));
        QStringList keys;
        if (map && map->is_object())
            for (const auto &[k, v] : map->items())
                keys << QString::fromStdString(k);
        line += QStringLiteral(" body keys [") + keys.join(QStringLiteral(", ")) + u']';
    }
    qCDebug(lcHttp).noquote() << line;
}

QString textOf(const nlohmann::ordered_json &value)
{
    // Strings are taken without quotes; numbers, arrays and objects are taken as their JSON text,
    // so 42 gives "42".
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

}

HttpUtils::HttpUtils()
    : HttpUtils(Options{})
{
}

HttpUtils::HttpUtils(Options options, std::shared_ptr<DeviceInfoService> device)
    : _options(std::move(options))
    , _device(std::move(device))
{
}

HttpUtils::~HttpUtils()
{
    delete _network.data();
}

HttpUtils &HttpUtils::instance()
{
    auto &slot = sharedSlot();
    // Created on first use with default options; a later setInstance() destroys it.
    if (!slot)
        slot = std::make_unique<HttpUtils>();
    return *slot;
}

void HttpUtils::setInstance(std::unique_ptr<HttpUtils> replacement)
{
    // The previous instance is destroyed here; a null replacement makes instance() build a fresh
    // default one on its next call.
    sharedSlot() = std::move(replacement);
}

QNetworkAccessManager *HttpUtils::network()
{
    // Owned by the application object when there is one, so that it goes
    // before the event loop's machinery at shutdown.
    if (!_network) {
        _network = new QNetworkAccessManager(QCoreApplication::instance());
        // With this jar, Set-Cookie headers are dropped and no Cookie header is added.
        _network->setCookieJar(new NoCookieJar);
        _network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    }
    return _network.data();
}

QString HttpUtils::resultMess(const std::optional<QString> &result) const
{
    if (_lastErrorText)
        return QStringLiteral(" - ") + *_lastErrorText;
    return result.value_or(QString());
}

std::optional<QString> HttpUtils::errorTextOf(const QByteArray &body)
{
    const auto parsed = parseExternalJson(std::string_view(body.constData(), std::size_t(body.size())));
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const nlohmann::ordered_json &json = *parsed;
    const auto errors = json.find("errors");
    // The first field in "errors" with a usable value wins: {"errors":{"email":["taken"]}} gives
    // "taken". Null values, empty strings and empty arrays are skipped.
    if (errors != json.end() && errors->is_object() && !errors->empty()) {
        for (const auto &[field, value] : errors->items()) {
            if (value.is_null() || (value.is_string() && value.get<std::string>().empty()))
                continue;
            if (value.is_array()) {
                if (value.empty())
                    continue;
                return textOf(value.front());
            }
            return textOf(value);
        }
    }
    // Otherwise "message" is used; a missing or null message gives none.
    const auto message = json.find("message");
    if (message == json.end() || message->is_null())
        return std::nullopt;
    return textOf(*message);
}

QCoro::Task<HttpBody> HttpUtils::get(QString url, Parameters parameters)
{
    co_return co_await send(Method::Get, std::move(url), std::move(parameters), {});
}

QCoro::Task<HttpBody> HttpUtils::post(QString url, nlohmann::ordered_json map)
{
    // Anything but an object is replaced by {}, so a null map posts "{}".
    if (!map.is_object())
        map = nlohmann::ordered_json::object();
    const std::string text = map.dump();
    co_return co_await send(Method::Post, std::move(url), {}, QByteArray(text.data(), qsizetype(text.size())));
}

QCoro::Task<HttpBody> HttpUtils::send(Method method, QString url, Parameters parameters, QByteArray body)
{
    // The status is cleared first, so a failure before any answer leaves none recorded.
    _lastStatusCode.reset();
    if (CacheUtil::isOpen())
        co_await CacheUtil::reload();

    // Read as a browser reads an address: surrounding white space dropped, an
    // unescaped space or stray "%" percent-encoded rather than refused.
    QUrl target(url.trimmed(), QUrl::TolerantMode);
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || target.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        _lastErrorText.reset();
        throw HttpError(HttpError::Kind::BadUrl, std::nullopt,
                        QCoreApplication::translate("Tovana", "not an absolute http(s) URL").toStdString());
    }

    // (No conditional expressions with temporaries in this coroutine: GCC 12
    // destroys such temporaries twice.)
    std::optional<QString> token;
    if (CacheUtil::isOpen())
        token = CacheUtil::getString(QString::fromLatin1(Keys::AUTH_DATA));
    // An empty stored token counts as none, giving no auth_data parameter and no authorization
    // header.
    const bool hasToken = token && !token->isEmpty();
    if (hasToken)
        parameters.append({QStringLiteral("auth_data"), *token});
    if (!parameters.isEmpty())
        target.setQuery(encodeQuery(target.query(QUrl::FullyEncoded), parameters), QUrl::TolerantMode);

    QNetworkRequest request(target);
    // The token and the hardware id go to the host named here only: a
    // redirect elsewhere ends the request (InsecureRedirectError).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    // With manual cookie control and the jar above, no cookie is sent or stored for this request.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setHeader(QNetworkRequest::UserAgentHeader, _options.userAgent);
    if (hasToken)
        request.setRawHeader("authorization", token->toUtf8());
    try {
        std::shared_ptr<DeviceInfoService> service = _device;
        if (!service)
            service = DeviceInfoService::instance();
        // If reading the device identity fails, the error is logged and the request goes on
        // without whichever of the two headers was not yet set.
        const IDDevice device = co_await Utils::getDeviceID(service);
        request.setRawHeader("X-Hwid", device.getMD5ID().toLatin1());
        // Removes everything outside printable ASCII, so toLatin1 cannot mangle the header: "Lê's
        // Mac" becomes "L's Mac".
        static const QRegularExpression nonPrintable(QStringLiteral("[^\\x{20}-\\x{7E}]"));
        const QString name = (co_await device.getDeviceName()).remove(nonPrintable);
        request.setRawHeader("X-Device", name.toLatin1());
    } catch (const std::exception &e) {
        qCDebug(lcAccount).noquote() << "X-Hwid header error: " + QString::fromUtf8(e.what());
    }

    if (method == Method::Post)
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));

    if (lcHttp().isDebugEnabled())
        traceRequest(method == Method::Post, request, body);

    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    if (method == Method::Get)
        reply.reset(network()->get(request));
    else
        reply.reset(network()->post(request, body));
    body.clear();

    enum class Stop { None, ConnectTimeout, ReceiveTimeout, TooLarge };
    // The stop reason and the sent flag live in shared_ptrs because several lambdas hold copies of
    // them; the first reason given wins.
    auto stop = std::make_shared<Stop>(Stop::None);
    auto sent = std::make_shared<bool>(false);
    std::unique_ptr<QTimer, DeleteLater> guard(new QTimer);
    guard->setSingleShot(true);
    QNetworkReply *raw = reply.get();
    // Stopping is queued so that the reply never finishes inside one of its
    // own signals or the guard's.
    auto abortWith = [raw, stop](Stop why) {
        if (*stop != Stop::None)
            return;
        *stop = why;
        // Queued, so abort() runs on a later pass of the event loop rather than inside the signal
        // that asked for it.
        QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
    };
    const auto inactivity = _options.inactivityTimeout;
    const qint64 maxBytes = _options.maxBodyBytes;
    // Until requestSent fires, the timer counts the connect timeout; after that, each sign of
    // activity restarts it with the inactivity timeout.
    QObject::connect(guard.get(), &QTimer::timeout, raw, [abortWith, sent] {
        abortWith(*sent ? Stop::ReceiveTimeout : Stop::ConnectTimeout);
    });
    QTimer *timer = guard.get();
    auto activity = [timer, sent, inactivity] {
        if (!*sent)
            return;
        // A zero or negative inactivity timeout turns the receive timeout off once the request is
        // sent.
        if (inactivity.count() > 0)
            timer->start(inactivity);
        else
            timer->stop();
    };
    // Each of these connections uses the timer as its context, so they end when the guard is
    // deleted as send() returns.
    QObject::connect(raw, &QNetworkReply::requestSent, timer, [sent, activity] {
        *sent = true;
        activity();
    });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, timer, [raw, activity, abortWith, maxBytes] {
        activity();
        bool ok = false;
        const qint64 length = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        // A declared Content-Length over the limit stops the reply before any body arrives.
        if (ok && length > maxBytes)
            abortWith(Stop::TooLarge);
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, timer, [activity, abortWith, maxBytes](qint64 received, qint64) {
        activity();
        // Counts what actually arrives, which covers answers that have no Content-Length or a
        // wrong one.
        if (received > maxBytes)
            abortWith(Stop::TooLarge);
    });
    QObject::connect(raw, &QNetworkReply::uploadProgress, timer, [activity](qint64, qint64) { activity(); });
    guard->start(_options.connectTimeout);

    // Resumes when the reply finishes, whether normally, with an error or by abort.
    co_await raw;
    guard->stop();

    const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP answer arrived, as with a refused connection.
    const std::optional<int> status = statusAttr.isValid() ? std::optional<int>(statusAttr.toInt()) : std::nullopt;

    auto fail = [this, status](HttpError error) -> HttpError {
        // Only BadResponse errors carry a body in which to look for the server's error text.
        _lastErrorText = status ? errorTextOf(error.body()) : std::nullopt;
        _lastStatusCode = status;
        qCDebug(lcHttp).noquote() << "failed:" << QString::fromUtf8(error.what())
                                  << (status ? QString::number(*status) : QStringLiteral("no status"));
        return error;
    };

    // Checked first, because an abort makes Qt report a cancellation that would otherwise be
    // reported as a connection error.
    switch (*stop) {
    case Stop::ConnectTimeout:
        throw fail(HttpError(HttpError::Kind::ConnectTimeout, std::nullopt,
                             QCoreApplication::translate("Tovana", "connection timeout").toStdString()));
    case Stop::ReceiveTimeout:
        throw fail(HttpError(HttpError::Kind::ReceiveTimeout, status,
                             QCoreApplication::translate("Tovana", "receive timeout").toStdString()));
    case Stop::TooLarge:
        throw fail(HttpError(HttpError::Kind::TooLarge, status,
                             QCoreApplication::translate("Tovana", "response body larger than %1 bytes").arg(maxBytes).toStdString()));
    case Stop::None:
        break;
    }

    const QByteArray data = raw->readAll();
    if (raw->error() == QNetworkReply::InsecureRedirectError)
        throw fail(HttpError(HttpError::Kind::Connection, status,
                             QCoreApplication::translate("Tovana", "redirect to another origin refused").toStdString()));
    // Tested before Qt's error, which is also set for these statuses, so a 404 becomes BadResponse
    // with its body rather than Connection.
    if (status && (*status < 200 || *status > 299))
        throw fail(HttpError(HttpError::Kind::BadResponse, status,
                             QCoreApplication::translate("Tovana", "bad response: status %1").arg(*status).toStdString(), data));
    if (raw->error() != QNetworkReply::NoError || !status) {
        // Qt's texts may quote the URL, whose query holds the token.
        QString reason = raw->errorString();
        // Both the encoded and the decoded form of the URL are replaced, and then any remaining
        // copy of the token.
        reason.replace(target.toString(QUrl::FullyEncoded), maskedUrl(target));
        reason.replace(target.toString(), maskedUrl(target));
        if (hasToken)
            reason.replace(*token, QStringLiteral("<token>"));
        throw fail(HttpError(HttpError::Kind::Connection, status, reason.toStdString()));
    }

    _lastStatusCode = status;
    qCDebug(lcHttp).noquote() << "answer" << *status << data.size() << "bytes";
    // An empty 2xx body, such as a 204 answer, is Absent whatever its label.
    if (data.isEmpty())
        co_return HttpBody();
    if (isJsonLabel(*raw)) {
        auto json = parseExternalJson(std::string_view(data.constData(), std::size_t(data.size())));
        if (!json) {
            _lastErrorText.reset();
            throw HttpError(HttpError::Kind::BadBody, status,
                            QCoreApplication::translate("Tovana", "body labelled as JSON does not parse").toStdString());
        }
        co_return HttpBody::fromJson(std::move(*json));
    }
    std::string text(data.constData(), std::size_t(data.size()));
    // Text that is not valid UTF-8 is repaired, which keeps HttpBody::text() valid UTF-8.
    if (!textcodec::isValidUtf8(text))
        text = payloadtext::toUtf8Lossy(text);
    co_return HttpBody::fromText(std::move(text));
}

}
