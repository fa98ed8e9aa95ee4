// libFuzzer target: the panel's answers as the client reads them. The input is
// one answer body; every reader gets it, the same functions the request
// coroutines call:
//   - a failed request's body: HttpUtils::errorTextOf (the text resultMess shows);
//   - a successful body, read as JSON within the depth limit when labelled as
//     JSON, else as text (HttpUtils' decoding), then handed to PanelAnswers:
//       sessionTokenOf (sign-in), subscriptionIdOf (user info),
//       readSubscribe (getSubscribe: what is stored, expiry, node-list URL),
//       cardsOf (the subscription list, SubscriptionCard of every entry),
//       switchedSubscriptionOf (the switch), and UpdateCheck::releaseOf;
//   - the stored subscription (SUBSCRIBE_INFO) as the panel sent it and as the
//     client stores it: Utils::tryMap, the traffic values, the plan name, the
//     days left, the expiry date, the current subscription (SubscriptionInfo,
//     CurrentSubscription);
//   - the public-IP answer: PublicIpAnswer::bodyOf, then placeOf.
// Logging runs as in the program: every category on, every line through the
// log mask into the log ring (then dropped instead of printed).
//
// Checked: nothing but our error types escapes a reader; tryMap gives objects
// only; no reader is handed JSON nested deeper than kMaxJsonDepth; a stored
// subscription reads back as itself; exhausted means total >= 1 and used >=
// total; the node-list URL reaches the log only where the log's allow-list
// shows the same text.
#include "account/httputils.h"
#include "account/jsonmap.h"
#include "account/panelanswers.h"
#include "account/payloadtext.h"
#include "account/subscriptioncard.h"
#include "account/subscriptioninfo.h"
#include "account/updatecheck.h"
#include "engine/publicipanswer.h"
#include "frame/logring.h"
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

// The log lines that arrived since `fromSeq`, joined.
QString logSince(quint64 fromSeq)
{
    QString all;
    for (const LogLine &line : LogRing::instance().linesSince(fromSeq))
        all += line.text + u'\n';
    return all;
}

void readSubscribeAnswer(const json &answer)
{
    const quint64 before = LogRing::instance().lastSeq() + 1;
    PanelAnswers::Subscribe subscribe;
    try {
        subscribe = PanelAnswers::readSubscribe(answer, kNowMs);
    } catch (const FormatError &) {
        return;
    }
    const auto back = Utils::tryMap(subscribe.stored);
    if (!back)
        fail("the stored subscription does not read back");
    const json *data = PanelAnswers::dataOf(answer, false);
    if (subscribe.kind != PanelAnswers::Subscribe::Kind::None) {
        if (!data || back->size() != data->size() + (data->contains("time") ? 0 : 1))
            fail("the stored subscription is not the answer's data with its time stamp");
    } else if (back->size() != 1) {
        fail("an answer without a subscription stored more than its time stamp");
    }

    // The node-list URL grants access on its own.
    if (data) {
        const auto url = data->find("subscribe_url");
        if (url != data->end() && url->is_string() && url->get<std::string>().size() >= 16) {
            const QString secret = QString::fromStdString(url->get<std::string>());
            const QString shown = QString::fromStdString(PanelAnswers::loggedSubscribe(answer).dump());
            if (logSince(before).contains(secret) && !shown.contains(secret))
                fail("the node-list URL reached the log");
        }
    }
    readStored(subscribe.stored);
}

void readSuccessBody(const json &answer)
{
    if (depthOf(answer) > kMaxJsonDepth + 1)
        fail("a reader was handed JSON nested deeper than the limit");

    try {
        (void)PanelAnswers::sessionTokenOf(HttpBody::fromJson(answer));
    } catch (const FormatError &) {
    } catch (const MissingValue &) {
    }
    (void)PanelAnswers::subscriptionIdOf(answer);
    readSubscribeAnswer(answer);

    // Subscription list: the stored subscription decides which card is
    // current; then again with the first entry as the stored subscription.
    for (const SubscriptionCard &card : PanelAnswers::cardsOf(answer, CurrentSubscription::fromStored()))
        (void)card.toVariantMap();
    if (const json *list = PanelAnswers::dataOf(answer, true); list && !list->empty() && list->front().is_object()) {
        g_subscribeInfo = storedForm(list->front());
        const CurrentSubscription stored = CurrentSubscription::fromStored();
        g_subscribeInfo.reset();
        for (const SubscriptionCard &card : PanelAnswers::cardsOf(answer, stored))
            (void)card.canSwitch();
    }

    // Subscription switch.
    if (const auto switched = PanelAnswers::switchedSubscriptionOf(answer, kNowMs))
        readStored(*switched);

    // Update check, the answer as JSON.
    try {
        if (const auto release = UpdateCheck::releaseOf(answer))
            (void)UpdateCheck::isUpdateNeeded(QStringLiteral("1.0.0"), 1, *release);
    } catch (const MissingValue &) {
    } catch (const FormatError &) {
    }
}

// The public-IP lookup: the client's text of the bytes, refused when nested
// too deeply, then read by the controller.
void readPublicIp(const QByteArray &bytes)
{
    QString body;
    try {
        body = PublicIpAnswer::bodyOf(bytes);
    } catch (const std::runtime_error &) {
        return;  // "answer nested too deeply"
    }
    try {
        const PublicIpAnswer::Place place = PublicIpAnswer::placeOf(body);
        if (place.location && place.location->isEmpty())
            fail("an empty place was handed on");
    } catch (const JsonTooDeep &) {
        fail("public-IP text the client passed on nests deeper than the limit");
    } catch (const std::exception &) {
    }
}

}

// Program lines go through the mask into the ring; nothing is printed.
static void dropMessage(QtMsgType, const QMessageLogContext &, const QString &) {}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler(dropMessage);
    LogRing::installMessageHandler();
    QLoggingCategory::setFilterRules(QStringLiteral("tovana.*=true"));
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
