#pragma once

#include "account/screenref.h"
#include "account/serverdownload.h"
#include "account/subscribestatus.h"

#include <QString>

#include <QCoroTask>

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
};

}
