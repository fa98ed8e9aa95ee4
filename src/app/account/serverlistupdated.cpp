/*
 * Refreshes the server list from the stored subscription. It reads `subscribe_url` from the stored
 * subscription info and downloads from it through ApiHelper::getServerFromURL. With no usable URL,
 * it returns no payload and a failure message that depends on whether the screen is still shown.
 */
#include "account/serverlistupdated.h"

#include "account/apihelper.h"
#include "account/jsonmap.h"
#include "frame/s.h"
#include "storage/settings.h"

#include <QCoreApplication>

namespace tovana {

QCoro::Task<ServerDownload> tryUpdateServer(ScreenRef screen, const S &s)
{
    QString url;
    if (const auto info = Utils::tryMap(Utils::getSubscribeInfo())) {
        const auto it = info->find("subscribe_url");
        // A missing or non-string `subscribe_url` leaves `url` empty.
        if (it != info->end() && it->is_string())
            url = QString::fromStdString(it->get<std::string>());
    }
    // A URL of only spaces counts as missing, but a valid one is passed on untrimmed.
    if (!url.trimmed().isEmpty())
        co_return co_await ApiHelper::getServerFromURL(s, {}, screen, url);
    QString message = s.updateServerFailed();
    if (screen.isShown())
        message += QCoreApplication::translate("Tovana", ": Không tìm thấy URL");
    else
        message += QStringLiteral(": Context is unmounted");
    co_return ServerDownload{std::nullopt, message};
}

}
