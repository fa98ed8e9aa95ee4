#pragma once

#include "account/httpbody.h"
#include "account/subscriptioncard.h"

#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace tovana::PanelAnswers {

// How the client reads the panel's answers. The request coroutines (sign-in,
// the subscription, the subscription list and the switch) call these and
// only these, so what reads an answer can be exercised without a network.

// Sign-in: the session token (data.auth_data, non-empty text). Throws
// FormatError when the answer is not a JSON object, MissingValue when there is
// no token.
QString sessionTokenOf(const HttpBody &answer);

// User info: data.subscription_id when it is a whole number.
std::optional<qint64> subscriptionIdOf(const std::optional<nlohmann::ordered_json> &answer);

// getSubscribe: what to store and what to do next.
struct Subscribe {
    enum class Kind {
        None,    // no data object with a plan: only the time stamp is stored
        NoPlan,  // a subscription without a plan
        Plan,    // a plan: the node list comes from subscribeUrl
    };
    Kind kind = Kind::None;
    QString stored;        // the SUBSCRIBE_INFO text: data (or {}) with "time"
    bool expired = false;  // expired_at (seconds) lies before now
    QString subscribeUrl;
};
// Logs the answer through the allow-list ("Data getSubs: ..."). Throws
// FormatError when the answer is not a JSON object.
Subscribe readSubscribe(const nlohmann::ordered_json &answer, qint64 nowMs);

// The `data` of an answer when it is of the wanted kind, else null. Points
// into `answer`, so a temporary answer is refused.
const nlohmann::ordered_json *dataOf(const nlohmann::ordered_json &answer, bool wantArray);
const nlohmann::ordered_json *dataOf(nlohmann::ordered_json &&, bool) = delete;

// Subscription list: a card for every object entry of data.
std::vector<SubscriptionCard> cardsOf(const std::optional<nlohmann::ordered_json> &answer,
                                      const CurrentSubscription &current);

// Subscription switch: the SUBSCRIBE_INFO text of the new subscription (data
// with "time"), none when the answer holds no data object.
std::optional<QString> switchedSubscriptionOf(const std::optional<nlohmann::ordered_json> &answer, qint64 nowMs);

// The allow-listed form of a getSubscribe answer that the log shows: the
// fields the client reads as they came, every other value "<masked>", the
// node-list URL only as present.
nlohmann::ordered_json loggedSubscribe(const nlohmann::ordered_json &answer);

}
