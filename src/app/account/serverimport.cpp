/*
 * Turns a node-list payload into the stored server list. importSettingsFrom builds decoder
 * settings from the app configuration. tryAddServer decodes with the given settings, or those
 * configured settings when none are given, and stores the servers through Utils::setListData. When
 * the screen is still shown, it then calls doTimeServerChange on that screen's notifier.
 */
#include "account/serverimport.h"

#include "account/accountlog.h"
#include "account/encodeutil.h"
#include "storage/appconfig.h"
#include "storage/settings.h"

namespace tovana {

NodeListDecoder::Settings importSettingsFrom(const AppConfig &config)
{
    return {config.hiddenTextTable.toStdString(), EncodeUtil(EncodeUtil::settingsFrom(config)).decode()};
}

QCoro::Task<bool> tryAddServer(std::optional<ScreenRef> screen, std::string payload,
                               std::optional<NodeListDecoder::Settings> settings)
{
    // (No conditional expressions with temporaries in coroutines: GCC 12
    // destroys such temporaries twice.)
    NodeListDecoder::Settings chosen;
    if (settings)
        chosen = std::move(*settings);
    else
        chosen = importSettingsFrom(AppConfig::instance());
    const NodeListDecoder decoder(std::move(chosen));
    std::vector<Server> servers = decoder.buildServers(std::move(payload));
    // Puts the moved-from payload back into a known empty state for the rest of the coroutine.
    payload = std::string();
    if (servers.empty())
        co_return false;

    // The count is read before `servers` is moved into the store call, so the debug line can still
    // report it.
    const std::size_t count = servers.size();
    const bool stored = co_await Utils::setListData(std::move(servers));
    if (!stored)
        qCDebug(lcAccount).noquote() << QStringLiteral("Store server list failed (%1 servers)").arg(count);

    // The notifier is told even when storing failed; only a null notifier or a hidden screen skips
    // it.
    if (screen && screen->isShown()) {
        try {
            if (StateModel *state = screen->stateModel())
                state->doTimeServerChange();
        } catch (const std::exception &) {
            // The notice is a courtesy to the home screen; the list is stored.
        }
    }
    co_return stored;
}

}
