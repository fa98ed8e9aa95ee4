// The account's subscription calls of ApiHelper.
#include "account/apihelper.h"

#include "account/accountlog.h"
#include "account/httputils.h"
#include "account/subscriptioninfo.h"
#include "frame/application.h"
#include "frame/s.h"
#include "frame/toaster.h"
#include "links/errors.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/settings.h"

#include <QDateTime>

namespace tovana {

using json = nlohmann::ordered_json;

namespace {

const QString kInfoPath = QStringLiteral("api/v3/user/info");
const QString kGetSubscribePath = QStringLiteral("api/v3/user/getSubscribe");
const QString kFetchPath = QStringLiteral("api/v3/user/subscription/fetch");

// What "Data getSubs: " shows of a panel answer: the fields the client reads,
// as they came; every other field's value is "<masked>" (a panel may add
// e-mails, tokens or keys anywhere). The node-list URL grants access on its
// own and shows only that it is there.
const json &allowedSubscribeFields()
{
    static const json fields = json::parse(R"({
        "status": true, "message": true, "data": {
            "plan": {"id": true, "name": true},
            "plan_id": true, "subscription_id": true, "user_id": true, "id": true,
            "expired_at": true, "u": true, "d": true, "transfer_enable": true,
            "subscribe_url": false
        }
    })");
    return fields;
}

// `allowed` maps a key to true (shown as is, when it is not a container),
// false (present, never shown) or an object (the allow-list one level down).
json masked(const json &value, const json &allowed)
{
    if (value.is_null())
        return value;
    if (!value.is_object())
        return allowed.is_boolean() && allowed.get<bool>() && !value.is_structured() ? value : json("<masked>");
    if (!allowed.is_object())
        return json("<masked>");
    json out = json::object();
    for (const auto &[key, item] : value.items()) {
        const auto rule = allowed.find(key);
        out[key] = rule == allowed.end() ? json("<masked>") : masked(item, *rule);
    }
    return out;
}

json masked(const json &value)
{
    return masked(value, allowedSubscribeFields());
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

// The status of a failed step: the panel's text after a failed request,
// "Error: " and the error otherwise (a failure of our own must not pick up
// the text of some earlier request).
QString failureStatus(const std::exception &e)
{
    const QString fallback = QStringLiteral("Error: ") + errorText(e);
    if (dynamic_cast<const HttpError *>(&e))
        return HttpUtils::instance().resultMess(fallback);
    return fallback;
}

std::optional<int> failureStatusCode(const std::exception &e)
{
    if (const auto *http = dynamic_cast<const HttpError *>(&e))
        return http->statusCode();
    return HttpUtils::instance().lastStatusCode();
}

void toastIfShown(const ScreenRef &screen, const QString &text, ToastType type = ToastType::info)
{
    if (!screen.isShown() || text.isEmpty())
        return;
    if (Toaster *toaster = Application::toaster())
        toaster->showToast(text, type);
}

std::optional<qint64> activeSubscriptionId()
{
    const auto stored = CacheUtil::getString(QString::fromLatin1(Keys::ACTIVE_SUB_ID));
    if (!stored || stored->isEmpty())
        return std::nullopt;
    return Utils::parseWholeNumber(*stored);
}

void report(const StatusCallback &callback, std::optional<QString> state, bool isOK = false)
{
    if (callback)
        callback(SubscribeStatus{std::move(state), isOK});
}

QCoro::Task<std::optional<json>> requestAnswer(QString url, HttpUtils::Parameters parameters)
{
    HttpBody body = co_await HttpUtils::instance().get(url, std::move(parameters));
    if (body.isAbsent())
        co_return std::nullopt;
    if (!body.isJson())
        throw FormatError("answer is not JSON");
    co_return body.json();
}

}

QCoro::Task<std::optional<bool>> ApiHelper::getSubscribe(WebModel web, ScreenRef screen, S s, StatusCallback callback,
                                                         std::function<void()> on403, std::function<void()> onDone)
{
    try {
        std::optional<qint64> subscriptionId = activeSubscriptionId();
        if (!subscriptionId) {
            try {
                const auto info = co_await requestAnswer(web.endpoint(kInfoPath), {});
                if (info && info->is_object()) {
                    const auto data = info->find("data");
                    if (data != info->end() && data->is_object()) {
                        const auto id = data->find("subscription_id");
                        if (id != data->end() && id->is_number_integer())
                            subscriptionId = Utils::wholeNumberOrZero(*id);
                    }
                }
            } catch (const std::exception &e) {
                qCDebug(lcAccount).noquote() << "Fetch user info error: " + errorText(e);
            }
        }

        HttpUtils::Parameters parameters;
        if (subscriptionId)
            parameters.append({QStringLiteral("subscription_id"), QString::number(*subscriptionId)});
        const auto answer = co_await requestAnswer(web.endpoint(kGetSubscribePath), std::move(parameters));
        if (!answer) {
            report(callback, QStringLiteral("Value result is null"));
            co_return std::nullopt;
        }
        if (!answer->is_object())
            throw FormatError("answer is not a JSON object");
        qCDebug(lcAccount).noquote() << "Data getSubs: " + QString::fromStdString(masked(*answer).dump());

        const auto dataIt = answer->find("data");
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (dataIt != answer->end() && dataIt->is_object() && dataIt->contains("plan")) {
            json data = *dataIt;
            data["time"] = now;
            co_await Utils::setSubscribeInfo(QString::fromStdString(data.dump()));
            if (data["plan"].is_null()) {
                report(callback, QStringLiteral("Không Có Gói Đăng Ký, Vui Lòng Kiểm Tra Lại !!"));
            } else {
                const auto expiredAt = data.find("expired_at");
                if (expiredAt != data.end() && !expiredAt->is_null()
                    && double(Utils::wholeNumberOrZero(*expiredAt)) * 1000.0 < double(now)) {
                    toastIfShown(screen, QStringLiteral("Tài Khoản Hết Hạn, Vui Lòng Gia Hạn Trước !!"));
                    report(callback, QStringLiteral("Account is expired"));
                }
                report(callback, s.gettingServer(), true);
                QString url;
                const auto u = data.find("subscribe_url");
                if (u != data.end() && u->is_string())
                    url = QString::fromStdString(u->get<std::string>());
                co_await getServerFromURL(s, callback, screen, url);
                report(callback, std::nullopt);
            }
        } else {
            json stamp = json::object();
            stamp["time"] = now;
            co_await Utils::setSubscribeInfo(QString::fromStdString(stamp.dump()));
            report(callback, std::nullopt);
        }
        if (onDone)
            onDone();
        co_return true;
    } catch (const std::exception &e) {
        if (failureStatusCode(e) == 403 && on403)
            on403();
        report(callback, failureStatus(e));
        co_return std::nullopt;
    }
}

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
