/*
 * Checks the panel's "app_update" endpoint for a newer client and shows an update dialog.
 * tryUpdateApp is throttled by _lastCheckMs and by _shown. It fetches the answer, picks this
 * client's entry with releaseOf and compares it with AppConfig. When an update is needed,
 * showUpdateDialog emits dialogRequested with a new UpdateDialogModel and waits for its finished
 * signal. Errors are logged and never reach the caller.
 */
#include "account/updatecheck.h"

#include "account/accountlog.h"
#include "account/accounttimings.h"
#include "account/httputils.h"
#include "account/subscriptioninfo.h"
#include "account/updatedialogmodel.h"
#include "links/errors.h"
#include "links/externaljson.h"
#include "storage/appconfig.h"

#include <QDateTime>

#include <QCoroSignal>

namespace tovana {

using json = nlohmann::ordered_json;

namespace {

// The device value an answer entry must carry to count as this client's.
const char kThisDevice[] = "Unsupported Device";

QString requiredText(const json &entry, const char *key)
{
    const auto it = entry.find(key);
    // A matching entry with a missing or non-text field makes releaseOf throw instead of skipping
    // the entry.
    if (it == entry.end() || !it->is_string())
        throw MissingValue(std::string("update entry has no text ") + key);
    return QString::fromStdString(it->get<std::string>());
}

qint64 requiredWholeNumber(const json &entry, const char *key)
{
    const auto it = entry.find(key);
    if (it != entry.end()) {
        // Accepts an integer or numeric text such as "42". A float or any other type throws.
        if (it->is_number_integer())
            return Utils::wholeNumberOrZero(*it);
        if (it->is_string())
            if (const auto n = Utils::parseWholeNumber(QString::fromStdString(it->get<std::string>())))
                return *n;
    }
    throw MissingValue(std::string("update entry has no whole number ") + key);
}

}

UpdateCheck &UpdateCheck::instance()
{
    // Lives until the process ends, past the application object.
    static UpdateCheck *check = new UpdateCheck;
    return *check;
}

void UpdateCheck::reset()
{
    _shown = false;
    _lastCheckMs = 0;
}

std::optional<UpdateCheck::Release> UpdateCheck::releaseOf(const json &answer)
{
    json list = answer;
    if (answer.is_string()) {
        auto parsed = parseExternalJson<json>(answer.get_ref<const std::string &>());
        if (!parsed)
            throw FormatError("update answer is not JSON");
        list = std::move(*parsed);
    }
    if (!list.is_array())
        throw FormatError("update answer is not a JSON array");
    // Non-object entries are skipped. The first entry for this device wins, and later ones are
    // ignored.
    for (const auto &entry : list) {
        if (!entry.is_object())
            continue;
        const auto device = entry.find("device");
        if (device == entry.end() || *device != kThisDevice)
            continue;
        Release release;
        release.versionName = requiredText(entry, "version_name");
        release.versionCode = requiredWholeNumber(entry, "version_code");
        release.link = requiredText(entry, "link");
        return release;
    }
    return std::nullopt;
}

bool UpdateCheck::isUpdateNeeded(const QString &installedName, qint64 installedBuild, const Release &release)
{
    // Example: installed "1.2.0" build 12 against "1.2.0" code 12 gives false; build 11 gives
    // true; build 13 named "1.3.0" against "1.2.0" gives true.
    return !(installedBuild >= release.versionCode && installedName == release.versionName);
}

QCoro::Task<void> UpdateCheck::tryUpdateApp(ScreenRef screen)
{
    if (_shown)
        co_return;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now - _lastCheckMs < qint64(AccountTimings::current().updateCheckInterval.count()))
        co_return;
    // Set before the request, so a failed check also waits out the full interval.
    _lastCheckMs = now;
    try {
        const HttpBody body = co_await HttpUtils::instance().get(WebModel::getWeb().endpoint(QStringLiteral("app_update")));
        if (body.isAbsent())
            co_return;
        // A body that is not JSON is wrapped as a JSON string, which releaseOf then parses as
        // text.
        const json answer = body.isJson() ? body.json() : json(body.text());
        qCDebug(lcAccount).noquote() << "Updating Application Value: "
                + QString::fromStdString(body.isJson() ? answer.dump() : body.text()).left(4096);
        const auto release = releaseOf(answer);
        if (!release)
            co_return;
        const AppConfig &config = AppConfig::instance();
        if (!isUpdateNeeded(config.appVersionName, config.appBuildNumber, *release))
            co_return;
        // A screen that went away in the meantime gets no dialog; a later
        // check may still show it.
        if (_shown || !screen.isShown())
            co_return;
        // Set before the dialog is awaited, so overlapping calls return at once.
        _shown = true;
        co_await showUpdateDialog(screen, release->link, release->versionCode, release->versionName);
    } catch (const std::exception &e) {
        qCDebug(lcAccount).noquote() << "Update check error: " + QString::fromUtf8(e.what());
    }
}

QCoro::Task<void> UpdateCheck::showUpdateDialog(ScreenRef screen, QString link, qint64 versionCode, QString versionName)
{
    if (!screen.isShown())
        co_return;
    // Parented to the check object. A dialog closed while the signal is being handled skips the
    // wait, because finished has already fired.
    auto *dialog = new UpdateDialogModel(std::move(link), versionCode, std::move(versionName), this);
    emit dialogRequested(dialog);
    if (!dialog->isClosed())
        co_await qCoro(dialog, &UpdateDialogModel::finished);
    dialog->deleteLater();
}

QCoro::Task<void> tryUpdateApp(ScreenRef screen)
{
    return UpdateCheck::instance().tryUpdateApp(std::move(screen));
}

}
