#pragma once

#include "account/webmodel.h"

#include <QString>

#include <QCoroTask>

#include <nlohmann/json.hpp>

namespace tovana {

// One POST of a registration or reset form, reduced to success or failure.
// Success is a 2xx answer that is JSON or empty; a 2xx page of some other
// kind (a captive portal, a proxy's error page) is no confirmation from the
// panel and counts as a failure. Never throws.
QCoro::Task<bool> postAuthRequest(WebModel web, QString path, nlohmann::ordered_json body);

}
