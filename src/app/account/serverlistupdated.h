#pragma once

#include "account/screenref.h"
#include "account/serverdownload.h"

#include <QCoroTask>

namespace tovana {

class S;

// Refreshes the server list from the stored subscription's `subscribe_url`.
// Without a URL: no payload and S.updateServerFailed followed by
// ": Không tìm thấy URL" (or ": Context is unmounted" when the screen is gone).
QCoro::Task<ServerDownload> tryUpdateServer(ScreenRef screen, const S &s);

}
