// The account's subscription calls of ApiHelper.
#include "account/apihelper.h"

#include "account/accountlog.h"
#include "account/httputils.h"
#include "account/panelanswers.h"
#include "account/subscriptioninfo.h"
#include "frame/application.h"
#include "frame/s.h"
#include "frame/toaster.h"
#include "links/errors.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/settings.h"

#include <QCoreApplication>
#include <QDateTime>

namespace tovana {

using json = nlohmann::ordered_json;

namespace {

// Relative paths handed to WebModel::endpoint; kGetSubscribePath serves both getSubscribe and
// switchSubscription.
const QString kInfoPath = QStringLiteral("api/v3/user/info");
const QString kGetSubscribePath = QStringLiteral("api/v3/user/getSubscribe");
const QString kFetchPath = QStringLiteral("api/v3/user/subscription/fetch");

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// The status of a failed step: the panel's text after a failed request,
// "Error: " and the error otherwise (a failure of our own must not pick up
// the text of some earlier request).
QString failureStatus(const std::exception &e)
{
    const QString fallback = QCoreApplication::translate("Tovana", "Error: ") + errorText(e);
    // The panel's text is asked for only after an HttpError, with the fallback passed to
    // resultMess as its argument.
    if (dynamic_cast<const HttpError *>(&e))
        return HttpUtils::instance().resultMess(fallback);
    return fallback;
}

// The code comes from the error itself when it is an HttpError; otherwise it is whatever
// HttpUtils::lastStatusCode gives, and getSubscribe uses it to decide on on403.
std::optional<int> failureStatusCode(const std::exception &e)
{
    if (const auto *http = dynamic_cast<const HttpError *>(&e))
        return http->statusCode();
    return HttpUtils::instance().lastStatusCode();
}

// Nothing is shown for a hidden screen, an empty text or when the application has no toaster.
void toastIfShown(const ScreenRef &screen, const QString &text, ToastType type = ToastType::info)
{
    if (!screen.isShown() || text.isEmpty())
        return;
    if (Toaster *toaster = Application::toaster())
        toaster->showToast(text, type);
}

// An absent or empty ACTIVE_SUB_ID gives nullopt, which makes getSubscribe ask the panel's user
// info instead; any other text gives what parseWholeNumber gives.
std::optional<qint64> activeSubscriptionId()
{
    const auto stored = CacheUtil::getString(QString::fromLatin1(Keys::ACTIVE_SUB_ID));
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return Utils::parseWholeNumber(*stored);
}

// Does nothing without a callback; isOK defaults to false, so in getSubscribe only the
// gettingServer report marks its state as OK.
void report(const StatusCallback &callback, std::optional<QString> state, bool isOK = false)
{
    if (callback)
        callback(SubscribeStatus{std::move(state), isOK});
}

// An absent body yields nullopt and a non-JSON body throws FormatError, so callers get JSON,
// nothing, or an exception (the request's own errors pass through too).
QCoro::Task<std::optional<json>> requestAnswer(QString url, HttpUtils::Parameters parameters)
{
    HttpBody body = co_await HttpUtils::instance().get(url, std::move(parameters));
    if (body.isAbsent())
        co_return std::nullopt;
    if (!body.isJson())
        throw FormatError(QCoreApplication::translate("Tovana", "answer is not JSON").toStdString());
    co_return body.json();
}

}

// Finds the subscription id, asks getSubscribe, stores the answer and reports by its kind; every
// exception, including one from readSubscribe or the store, ends in the catch below.
QCoro::Task<std::optional<bool>> ApiHelper::getSubscribe(WebModel web, ScreenRef screen, S s, StatusCallback callback,
                                                         std::function<void()> on403, std::function<void()> onDone)
{
    try {
        std::optional<qint64> subscriptionId = activeSubscriptionId();
        if (!subscriptionId) {
            try {
                // A failed user-info lookup is only logged: the request then goes without
                // subscription_id and the panel's own subscription is used.
                subscriptionId = PanelAnswers::subscriptionIdOf(co_await requestAnswer(web.endpoint(kInfoPath), {}));
            } catch (const std::exception &e) {
                qCDebug(lcAccount).noquote() << "Fetch user info error: " + errorText(e);
            }
        }

        HttpUtils::Parameters parameters;
        if (subscriptionId)
            parameters.append({QStringLiteral("subscription_id"), QString::number(*subscriptionId)});
        const auto answer = co_await requestAnswer(web.endpoint(kGetSubscribePath), std::move(parameters));
        // An absent body reports "Value result is null" and completes with nullopt without calling
        // onDone.
        if (!answer) {
            report(callback, QCoreApplication::translate("Tovana", "Value result is null"));
            co_return std::nullopt;
        }
        // "Now" is taken here for the time stamp; if readSubscribe throws, nothing is stored and
        // the catch reports the failure.
        const PanelAnswers::Subscribe subscribe = PanelAnswers::readSubscribe(*answer, QDateTime::currentMSecsSinceEpoch());
        // Stored before any report, for every kind, None and NoPlan included, so later readers of
        // SUBSCRIBE_INFO see this answer.
        co_await Utils::setSubscribeInfo(subscribe.stored);
        switch (subscribe.kind) {
        case PanelAnswers::Subscribe::Kind::None:
            report(callback, std::nullopt);
            break;
        case PanelAnswers::Subscribe::Kind::NoPlan:
            report(callback, QCoreApplication::translate("Tovana", "Không Có Gói Đăng Ký, Vui Lòng Kiểm Tra Lại !!"));
            break;
        case PanelAnswers::Subscribe::Kind::Plan:
            // An expired plan still goes on to the download: the expiry report is followed at once
            // by the gettingServer report.
            if (subscribe.expired) {
                toastIfShown(screen, QCoreApplication::translate("Tovana", "Tài Khoản Hết Hạn, Vui Lòng Gia Hạn Trước !!"));
                report(callback, QCoreApplication::translate("Tovana", "Account is expired"));
            }
            report(callback, s.gettingServer(), true);
            // The result is dropped; getServerFromURL turns its own failures into a message, so a
            // failed download still reaches onDone and true.
            co_await getServerFromURL(s, callback, screen, subscribe.subscribeUrl);
            report(callback, std::nullopt);
            break;
        }
        if (onDone)
            onDone();
        co_return true;
    } catch (const std::exception &e) {
        // on403 runs before the failure status is reported.
        if (failureStatusCode(e) == 403 && on403)
            on403();
        report(callback, failureStatus(e));
        co_return std::nullopt;
    }
}

// Errors are logged; a toast with resultMess appears only for an HttpError, and an absent body
// gives nullopt without any toast.
QCoro::Task<std::optional<json>> ApiHelper::fetchSubscriptions(WebModel web, ScreenRef screen)
{
    try {
        co_return co_await requestAnswer(web.endpoint(kFetchPath), {});
    } catch (const std::exception &e) {
        qCDebug(lcAccount).noquote() << "fetchSubscriptions Error: " + errorText(e);
        if (dynamic_cast<const HttpError *>(&e))
            toastIfShown(screen, HttpUtils::instance().resultMess());
        co_return std::nullopt;
    }
}

// Same endpoint as getSubscribe with the given id, but the answer is returned whole and nothing is
// stored here.
QCoro::Task<std::optional<json>> ApiHelper::switchSubscription(WebModel web, qint64 id, ScreenRef screen)
{
    try {
        HttpUtils::Parameters parameters;
        parameters.append({QStringLiteral("subscription_id"), QString::number(id)});
        co_return co_await requestAnswer(web.endpoint(kGetSubscribePath), std::move(parameters));
    } catch (const std::exception &e) {
        qCDebug(lcAccount).noquote() << "switchSubscription Error: " + errorText(e);
        if (dynamic_cast<const HttpError *>(&e))
            toastIfShown(screen, HttpUtils::instance().resultMess());
        co_return std::nullopt;
    }
}

}
