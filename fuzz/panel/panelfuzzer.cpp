// libFuzzer target: the panel's answers as the client reads them. The input is
// one answer body; every reader gets it:
//   - a failed request's body: HttpUtils::errorTextOf (the text resultMess shows);
//   - a successful body: read as JSON within the depth limit when labelled as
//     JSON, else as text (HttpUtils' decoding), then
//       sign-in (data.auth_data), user info (data.subscription_id),
//       getSubscribe (data with plan: stored with its time stamp, expiry),
//       subscription list (SubscriptionCard of every entry of data),
//       subscription switch (data stored with its time stamp),
//       update check (UpdateCheck::releaseOf of the JSON or of the text);
//   - the stored subscription (SUBSCRIBE_INFO) as the panel sent it and as the
//     client stores it: Utils::tryMap, the traffic values, the plan name, the
//     days left, the expiry date, the current subscription (SubscriptionInfo,
//     CurrentSubscription);
//   - the public-IP answer: PublicIpClient's depth check on the bytes, then the
//     connection controller's reading of ip, city and country.
// The readers inside the request coroutines (sign-in, getSubscribe, the
// switch, the public-IP lookup) are written out here step by step as those
// coroutines take them; everything else is the product's own function.
//
// Checked: nothing but our error types escapes a reader; tryMap gives objects
// only; no reader is handed JSON nested deeper than kMaxJsonDepth; a stored
// subscription reads back as itself; exhausted means total >= 1 and used >= total.
#include "account/httputils.h"
#include "account/jsonmap.h"
#include "account/payloadtext.h"
#include "account/subscriptioncard.h"
#include "account/subscriptioninfo.h"
#include "account/updatecheck.h"
#include "links/errors.h"
#include "links/externaljson.h"
#include "links/textcodec.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

using json = nlohmann::ordered_json;

namespace {

// What the store hands out as SUBSCRIBE_INFO during one reading.
std::optional<QString> g_subscribeInfo;

}

// The store's reading of SUBSCRIBE_INFO, served from the input.
namespace tovana::Utils {
std::optional<QString> getSubscribeInfo()
{
    return g_subscribeInfo;
}
}

namespace {

using namespace tovana;

constexpr qint64 kNowMs = 1'750'000'000'000;  // a fixed "now" keeps runs reproducible

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "panel fuzzer: %s\n", what);
    std::abort();
}

int depthOf(const json &value)
{
    // Bounded: only called on values read within the depth limit.
    int deepest = 0;
    if (value.is_structured())
        for (const auto &item : value)
            deepest = std::max(deepest, depthOf(item));
    return value.is_structured() ? deepest + 1 : 0;
}

const json *dataOf(const json &answer, bool wantArray)
{
    if (!answer.is_object())
        return nullptr;
    const auto it = answer.find("data");
    if (it == answer.end() || (wantArray ? !it->is_array() : !it->is_object()))
        return nullptr;
    return &*it;
}

// The readers of the stored subscription, on `stored`.
void readStored(const std::optional<QString> &stored)
{
    g_subscribeInfo = stored;
    const auto map = Utils::tryMap(stored);
    if (map && !map->is_object())
        fail("tryMap gave something other than an object");
    const qint64 used = Utils::getTrafficUsed();
    const qint64 total = Utils::getTrafficTotal();
    if (Utils::isTrafficExhausted() != (total >= 1 && used >= total))
        fail("isTrafficExhausted disagrees with used and total");
    (void)Utils::getPlanName();
    if (map) {
        const auto e = map->find("expired_at");
        if (e != map->end())
            (void)Utils::_daysLeft(std::optional<json>(*e), kNowMs);
    }
    SubscriptionInfo info;  // refresh() in its constructor
    (void)info.daysLeft();
    (void)info.expiryDate();
    (void)CurrentSubscription::fromStored();
    g_subscribeInfo.reset();
}

// What the client stores of a subscription object: the object with `time`.
QString storedForm(const json &data)
{
    json stored = data;
    stored["time"] = kNowMs;
    return QString::fromStdString(stored.dump());
}

void readSuccessBody(const json &answer)
{
    if (depthOf(answer) > kMaxJsonDepth + 1)
        fail("a reader was handed JSON nested deeper than the limit");

    // Sign-in: data.auth_data, a non-empty text.
    if (const json *data = dataOf(answer, false)) {
        const auto token = data->find("auth_data");
        if (token != data->end() && token->is_string())
            (void)token->get<std::string>().empty();
        // User info: data.subscription_id when it is a whole number.
        const auto id = data->find("subscription_id");
        if (id != data->end() && id->is_number_integer())
            (void)Utils::wholeNumberOrZero(*id);
    }

    // getSubscribe: a data object with a plan key is stored with its time stamp.
    if (const json *data = dataOf(answer, false); data && data->contains("plan")) {
        const QString stored = storedForm(*data);
        const auto back = Utils::tryMap(stored);
        if (!back || back->size() != data->size() + (data->contains("time") ? 0 : 1))
            fail("the stored subscription does not read back");
        json copy = *data;
        if (!copy["plan"].is_null()) {
            const auto expiredAt = copy.find("expired_at");
            if (expiredAt != copy.end() && !expiredAt->is_null())
                (void)(double(Utils::wholeNumberOrZero(*expiredAt)) * 1000.0 < double(kNowMs));
            const auto url = copy.find("subscribe_url");
            if (url != copy.end() && url->is_string())
                (void)QString::fromStdString(url->get<std::string>());
        }
        readStored(stored);
    }

    // Subscription list: a card of every object entry of data, the stored
    // subscription deciding which one is current.
    if (const json *list = dataOf(answer, true)) {
        const CurrentSubscription current = CurrentSubscription::fromStored();
        for (const auto &entry : *list) {
            if (!entry.is_object())
                continue;
            const SubscriptionCard card = SubscriptionCard::from(entry, current);
            (void)card.toVariantMap();
        }
        // ... and with the first entry as the stored subscription.
        if (!list->empty() && list->front().is_object()) {
            g_subscribeInfo = storedForm(list->front());
            const CurrentSubscription stored = CurrentSubscription::fromStored();
            g_subscribeInfo.reset();
            for (const auto &entry : *list)
                if (entry.is_object())
                    (void)SubscriptionCard::from(entry, stored).canSwitch();
        }
    }

    // Update check, the answer as JSON.
    try {
        if (const auto release = UpdateCheck::releaseOf(answer))
            (void)UpdateCheck::isUpdateNeeded(QStringLiteral("1.0.0"), 1, *release);
    } catch (const MissingValue &) {
    } catch (const FormatError &) {
    }
}

// The public-IP lookup: the client turns the bytes into UTF-8 text (malformed
// bytes replaced), refuses text nested too deeply and hands the rest on; the
// controller reads that text as JSON.
void readPublicIp(const QByteArray &bytes)
{
    const QString body = QString::fromUtf8(bytes);
    const std::string text = body.toStdString();
    try {
        (void)parseJsonWithinDepth(std::string_view(text));
    } catch (const JsonTooDeep &) {
        return;  // "answer nested too deeply"
    } catch (const std::exception &) {
    }
    // Read with the guard so that the check below reports instead of recursing.
    std::optional<json> data;
    try {
        data = parseJsonWithinDepth(text);
    } catch (const JsonTooDeep &) {
        fail("public-IP text the client passed on nests deeper than the limit");
    } catch (const std::exception &) {
        return;
    }
    if (!data->is_object())
        return;
    for (const char *key : {"ip", "city", "country"}) {
        const auto it = data->find(key);
        if (it != data->end() && !it->is_null())
            (void)(it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump()));
    }
}

}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("tovana.*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *raw, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(raw), qsizetype(size));
    const std::string_view view(bytes.constData(), size);
    try {
        // A failed request's body.
        (void)HttpUtils::errorTextOf(bytes);

        // A successful body labelled as JSON.
        if (const auto answer = parseExternalJson(view))
            readSuccessBody(*answer);

        // A successful body of another type: text (always valid UTF-8).
        std::string text(view);
        if (!textcodec::isValidUtf8(text))
            text = payloadtext::toUtf8Lossy(text);
        try {
            if (const auto release = UpdateCheck::releaseOf(json(text)))
                (void)UpdateCheck::isUpdateNeeded(QStringLiteral("1.0.0"), 1, *release);
        } catch (const MissingValue &) {
        } catch (const FormatError &) {
        }

        // The stored subscription as the store holds it (also text the client
        // did not write).
        readStored(QString::fromUtf8(bytes));

        readPublicIp(bytes);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "panel fuzzer: exception escaped a reader: %s\n", e.what());
        std::abort();
    }
    return 0;
}
