/*
 * Downloads a subscription's node list and imports it, turning every failure into a ServerDownload
 * with no payload and a message instead of letting an exception out.
 */
#include "account/apihelper.h"

#include "account/accountlog.h"
#include "account/httputils.h"
#include "account/serverimport.h"
#include "frame/s.h"
#include "links/errors.h"
#include "storage/settings.h"

#include <QCoreApplication>
#include <QDateTime>

namespace tovana {

QCoro::Task<ServerDownload> ApiHelper::getServerFromURL(const S &s, StatusCallback callback, ScreenRef screen,
                                                        QString url)
{
    // The catalogue texts are taken now: `s` may not outlive the first await.
    const QString success = s.updateServerSuccess();
    const QString failed = s.updateServerFailed();
    try {
        HttpBody body = co_await HttpUtils::instance().get(url);
        // The time is stamped as soon as the download answers, before the body is checked, so even
        // a refused JSON body moves TIME_SERVER.
        Utils::setTimeUpdateServer(QDateTime::currentMSecsSinceEpoch());
        // A JSON body is refused as a node list; the FormatError lands in the catch below and
        // gives the failed text.
        if (body.isJson())
            throw FormatError(std::string("node list is not text"));
        std::string payload = body.takeText();
        // (No conditional expressions with temporaries in coroutines: GCC 12
        // destroys such temporaries twice.)
        std::optional<ScreenRef> shown;
        // tryAddServer gets the screen only while it is shown, nullopt otherwise.
        if (screen.isShown())
            shown = screen;
        co_await tryAddServer(shown, payload);
        if (callback)
            callback(SubscribeStatus{});
        co_return ServerDownload{std::move(payload), success};
    } catch (const std::exception &e) {
        qCDebug(lcAccount).noquote() << "GetURL Error: " + QString::fromUtf8(e.what());
        const auto *http = dynamic_cast<const HttpError *>(&e);
        // Only an HttpError carries a status code, so a 403 while shown gets the device text; any
        // other failure gets the catalogue text taken before the await.
        if (screen.isShown() && http && http->statusCode() == 403)
            co_return ServerDownload{std::nullopt, QCoreApplication::translate("Tovana", "Thiết bị không hợp lệ hoặc lỗi máy chủ")};
        co_return ServerDownload{std::nullopt, failed};
    }
}

}
