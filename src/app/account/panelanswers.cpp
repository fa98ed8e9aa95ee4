/*
 * Reads the panel's JSON answers into what the client stores and does next, finding each answer's
 * data member through dataOf. sessionTokenOf and readSubscribe throw for an answer they cannot
 * use; the other readers return none or an empty list. readSubscribe logs through masked(), which
 * walks the answer beside the allowedSubscribeFields allow-list.
 */
#include "account/panelanswers.h"

#include "account/accountlog.h"
#include "account/subscriptioninfo.h"
#include "links/errors.h"

#include <QCoreApplication>

#include <string>

namespace tovana::PanelAnswers {

using json = nlohmann::ordered_json;

namespace {

const json &allowedSubscribeFields()
{
    // Parsed once, on first use. subscribe_url is false, so the log shows only that it is present,
    // never its value.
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
        // Keys outside the allow-list stay in the output with a masked value: a data.plan of
        // {"id":3,"price":5} logs as {"id":3,"price":"<masked>"}.
        out[key] = rule == allowed.end() ? json("<masked>") : masked(item, *rule);
    }
    return out;
}

}

json loggedSubscribe(const json &answer)
{
    return masked(answer, allowedSubscribeFields());
}

QString sessionTokenOf(const HttpBody &answer)
{
    const json &body = answer.json();
    if (!answer.isJson() || !body.is_object())
        throw FormatError("login answer is not a JSON object");
    const auto data = body.find("data");
    if (data == body.end() || !data->is_object())
        throw MissingValue("login answer has no data");
    const auto token = data->find("auth_data");
    if (token == data->end() || !token->is_string() || token->get<std::string>().empty())
        throw MissingValue("login answer has no session token");
    return QString::fromStdString(token->get<std::string>());
}

std::optional<qint64> subscriptionIdOf(const std::optional<json> &answer)
{
    const json *data = answer ? dataOf(*answer, false) : nullptr;
    if (!data)
        return std::nullopt;
    const auto id = data->find("subscription_id");
    // Only an integer JSON number counts: 12 is read, while 12.0 and "12" give none.
    if (id == data->end() || !id->is_number_integer())
        return std::nullopt;
    return Utils::wholeNumberOrZero(*id);
}

Subscribe readSubscribe(const json &answer, qint64 nowMs)
{
    if (!answer.is_object())
        throw FormatError(QCoreApplication::translate("Tovana", "answer is not a JSON object").toStdString());
    qCDebug(lcAccount).noquote() << "Data getSubs: " + QString::fromStdString(loggedSubscribe(answer).dump());

    Subscribe out;
    const auto dataIt = answer.find("data");
    if (dataIt == answer.end() || !dataIt->is_object() || !dataIt->contains("plan")) {
        // With no usable data object, only {"time": nowMs} is stored and kind stays None.
        json stamp = json::object();
        stamp["time"] = nowMs;
        out.stored = QString::fromStdString(stamp.dump());
        return out;
    }
    // A copy, so "time" is added without changing the caller's answer. data["plan"] below finds
    // the key that contains() already checked and inserts nothing.
    json data = *dataIt;
    data["time"] = nowMs;
    out.stored = QString::fromStdString(data.dump());
    if (data["plan"].is_null()) {
        out.kind = Subscribe::Kind::NoPlan;
        return out;
    }
    out.kind = Subscribe::Kind::Plan;
    const auto expiredAt = data.find("expired_at");
    // expired_at is in seconds: a value of 100 means 100000 ms, so expired is true once nowMs
    // exceeds 100000. The product is taken in double, where it cannot wrap as a qint64 product
    // could. A missing or null expired_at never counts as expired.
    out.expired = expiredAt != data.end() && !expiredAt->is_null()
        && double(Utils::wholeNumberOrZero(*expiredAt)) * 1000.0 < double(nowMs);
    const auto url = data.find("subscribe_url");
    if (url != data.end() && url->is_string())
        out.subscribeUrl = QString::fromStdString(url->get<std::string>());
    return out;
}

const json *dataOf(const json &answer, bool wantArray)
{
    if (!answer.is_object())
        return nullptr;
    const auto it = answer.find("data");
    if (it == answer.end())
        return nullptr;
    if (wantArray ? !it->is_array() : !it->is_object())
        return nullptr;
    return &*it;
}

std::vector<SubscriptionCard> cardsOf(const std::optional<json> &answer, const CurrentSubscription &current)
{
    std::vector<SubscriptionCard> cards;
    // Entries of data that are not objects get no card.
    if (const json *data = answer ? dataOf(*answer, true) : nullptr)
        for (const auto &entry : *data)
            if (entry.is_object())
                cards.push_back(SubscriptionCard::from(entry, current));
    return cards;
}

std::optional<QString> switchedSubscriptionOf(const std::optional<json> &answer, qint64 nowMs)
{
    const json *data = answer ? dataOf(*answer, false) : nullptr;
    if (!data)
        return std::nullopt;
    json subscription = *data;
    // Uses the same stored form as readSubscribe: the data object with "time" set to nowMs, dumped
    // as text.
    subscription["time"] = nowMs;
    return QString::fromStdString(subscription.dump());
}

}
