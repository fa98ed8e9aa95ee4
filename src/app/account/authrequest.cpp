/*
 * Posts one form as JSON to the endpoint `web` gives for `path` and reduces the outcome to true or
 * false, logging the path on each failure.
 */
#include "account/authrequest.h"

#include "account/accountlog.h"
#include "account/httputils.h"

namespace tovana {

QCoro::Task<bool> postAuthRequest(WebModel web, QString path, nlohmann::ordered_json body)
{
    try {
        const HttpBody answer = co_await HttpUtils::instance().post(web.endpoint(path), std::move(body));
        // A 2xx text body fails here, while an absent body passes.
        if (answer.isText()) {
            qCDebug(lcAccount).noquote() << "Auth request answered with no JSON: " + path;
            co_return false;
        }
        co_return true;
    } catch (const std::exception &e) {
        qCDebug(lcAccount).noquote() << "Auth request error: " + path + ", " + QString::fromUtf8(e.what());
        co_return false;
    }
}

}
