#pragma once

#include "account/screenref.h"
#include "account/serverdownload.h"
#include "account/subscribestatus.h"
#include "account/webmodel.h"

#include <QString>

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace tovana {

class S;

// Calls to the account panel and the download of the node list behind a
// subscription URL. Every request goes through HttpUtils.
class ApiHelper {
public:
    // Downloads the node list at `url`, stamps TIME_SERVER, imports it with
    // tryAddServer and reports through `callback` (when given) with an absent
    // state. A failure gives no payload and a message: the device text for a
    // 403 answer while the screen is shown, S.updateServerFailed otherwise.
    static QCoro::Task<ServerDownload> getServerFromURL(const S &s, StatusCallback callback, ScreenRef screen,
                                                        QString url);

    // Fetches the account's current subscription (the one ACTIVE_SUB_ID names,
    // else the panel's), stores it under SUBSCRIBE_INFO with a `time` stamp,
    // reports progress through `callback` and downloads its node list. Calls
    // `onDone` once an answer was processed and `on403` when the panel refused
    // the session. Completes with true when an answer was processed.
    static QCoro::Task<std::optional<bool>> getSubscribe(WebModel web, ScreenRef screen, S s,
                                                         StatusCallback callback = {},
                                                         std::function<void()> on403 = {},
                                                         std::function<void()> onDone = {});
    // The whole answer of the account's subscription list; nullopt on failure
    // (after a toast with the panel's message while the screen is shown).
    static QCoro::Task<std::optional<nlohmann::ordered_json>> fetchSubscriptions(WebModel web, ScreenRef screen);
    // The whole answer of getSubscribe for subscription `id`; nullopt on
    // failure, as fetchSubscriptions.
    static QCoro::Task<std::optional<nlohmann::ordered_json>> switchSubscription(WebModel web, qint64 id,
                                                                                  ScreenRef screen);
};

}
