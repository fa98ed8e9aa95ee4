/*
 * Runs one HTTP GET for the public IP on a network manager made for this request alone, directly
 * or through the local SOCKS5 port. A single-shot watchdog aborts the reply on timeout, and a
 * progress handler aborts it past the size limit. Both record why in a shared flag, and after the
 * reply finishes that flag is turned into an exception. Any reply with an HTTP status is returned
 * with its depth-checked body.
 */
#include "engine/publicipclient.h"

#include "engine/publicipanswer.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>

#include <QCoroNetworkReply>

#include <memory>
#include <stdexcept>

namespace tovana {

QCoro::Task<PublicIpResponse> PublicIpClient::request(QUrl url, std::optional<int> socksPort)
{
    // Everything below lives in this frame: the client may go away meanwhile.
    const auto directTimeout = _directTimeout;
    const auto stepTimeout = _socksStepTimeout;

    // The manager is made fresh for each request; its unique_ptr destroys it, and the reply with
    // it, when the coroutine ends.
    auto network = std::make_unique<QNetworkAccessManager>();
    if (socksPort)
        network->setProxy(QNetworkProxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"),
                                        static_cast<quint16>(*socksPort)));
    else
        network->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Cache-Control", "no-cache, no-store");
    request.setRawHeader("Pragma", "no-cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);

    // The reply is a child of the manager; both go when the frame ends.
    QNetworkReply *reply = network->get(request);

    enum class Stop { none, timeout, tooLarge };
    // Shared so that both lambdas and this frame see one reason; it is set before abort so a
    // deliberate abort can be told apart from other network errors.
    auto stop = std::make_shared<Stop>(Stop::none);
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Connected with the reply as context, so the handler stops with the reply.
    QObject::connect(&watchdog, &QTimer::timeout, reply, [reply, stop] {
        *stop = Stop::timeout;
        reply->abort();
    });
    if (socksPort) {
        // One bound per step: connecting and sending, the head, the body.
        const auto restart = [&watchdog, stepTimeout] { watchdog.start(stepTimeout); };
        QObject::connect(reply, &QNetworkReply::requestSent, &watchdog, restart);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &watchdog, restart);
        watchdog.start(stepTimeout);
    } else {
        watchdog.start(directTimeout);
    }
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, stop](qint64 received, qint64 total) {
        // total is -1 when the size is unknown, so then only the received count can trip the
        // limit; an announced total above 64 KiB aborts before the body arrives.
        if (received > kMaxBodyBytes || total > kMaxBodyBytes) {
            *stop = Stop::tooLarge;
            reply->abort();
        }
    });

    // A reply that already finished would never signal again, so the wait is skipped.
    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished();
    // Stopped at once, so a timeout firing after completion cannot mark the result as timed out.
    watchdog.stop();

    if (*stop == Stop::timeout)
        throw std::runtime_error("timed out");
    if (*stop == Stop::tooLarge)
        throw std::runtime_error("answer too large");
    if (reply->error() == QNetworkReply::TooManyRedirectsError)
        throw std::runtime_error("too many redirects");
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP answer arrived (refused, unresolved, proxy failure); any status, 4xx
    // and 5xx included, is returned to the caller.
    if (!status.isValid())
        throw std::runtime_error(reply->errorString().toStdString());
    PublicIpResponse response;
    response.statusCode = status.toInt();
    // Whoever reads the answer gets text no deeper than outside JSON may be.
    response.body = PublicIpAnswer::bodyOf(reply->readAll());
    co_return response;
}

}
