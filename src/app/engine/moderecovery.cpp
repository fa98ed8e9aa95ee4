/*
 * Keeps a record of pending system changes in the cache store as compact JSON, so a later start
 * can undo a system proxy or TUN setup that a crash left behind. The note calls read the pending
 * record, set or clear their own part, and write the whole record back through store, which writes
 * empty text once neither flag is set. recoverIfNeeded reads the record and clears the proxy. It
 * hands the recorded routes to the TUN helper, stops it, and re-reads the store to learn whether
 * TUN was undone. It then logs one line and removes the stored administrator password, whether a
 * record was found or not.
 */
#include "engine/moderecovery.h"

#include "engine/macostunhelper.h"
#include "engine/platformlog.h"
#include "engine/systemproxy.h"
#include "storage/cacheutil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tovana {

// Every field is written, TUN fields included even when tun is false, and decode reads each key
// back, so decode(encode(r)) gives r again for any record with a flag set.
QByteArray ModeRecovery::encode(const Record &record)
{
    QJsonObject object;
    object.insert(QStringLiteral("systemProxy"), record.systemProxy);
    object.insert(QStringLiteral("tun"), record.tun);
    object.insert(QStringLiteral("bypassIps"), QJsonArray::fromStringList(record.bypassIps));
    object.insert(QStringLiteral("gateway"), record.gateway);
    object.insert(QStringLiteral("dnsRoutes"), record.dnsRoutes);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ModeRecovery::Record> ModeRecovery::decode(const QByteArray &text)
{
    // Empty or whitespace-only text is the "no record" that store writes; it is not treated as a
    // parse error.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    Record record;
    // A missing or wrongly typed key reads as false or empty, so an object lacking keys still
    // yields what it has; non-string entries of bypassIps are dropped one by one.
    record.systemProxy = object.value(QStringLiteral("systemProxy")).toBool();
    record.tun = object.value(QStringLiteral("tun")).toBool();
    for (const QJsonValue &ip : object.value(QStringLiteral("bypassIps")).toArray()) {
        if (ip.isString())
            record.bypassIps << ip.toString();
    }
    record.gateway = object.value(QStringLiteral("gateway")).toString();
    record.dnsRoutes = object.value(QStringLiteral("dnsRoutes")).toBool();
    // A record with neither flag set counts as none, even when it still carries TUN fields.
    if (record.isEmpty())
        return std::nullopt;
    return record;
}

std::optional<ModeRecovery::Record> ModeRecovery::pending()
{
    // An absent key gives nothing; a present but empty value goes on to decode, which also gives
    // nothing.
    const auto stored = CacheUtil::getString(QString::fromLatin1(kStoreKey));
    if (!stored)
        return std::nullopt;
    return decode(stored->toUtf8());
}

QCoro::Task<bool> ModeRecovery::store(Record record)
{
    // The store removes nothing but the administrator password, so "no
    // record" is an empty text.
    const QString text = record.isEmpty() ? QString() : QString::fromUtf8(encode(record));
    // A failed write is only logged, never thrown; the caller learns of it from the false result.
    const bool ok = co_await CacheUtil::setString(QString::fromLatin1(kStoreKey), text);
    if (!ok)
        qCDebug(lcPlatform).noquote() << "Could not keep the record of pending system changes";
    co_return ok;
}

QCoro::Task<bool> ModeRecovery::noteSystemProxyApplied()
{
    // Starting from the pending record keeps a recorded TUN part when the proxy is noted, so both
    // changes stay recorded together.
    Record record = pending().value_or(Record{});
    record.systemProxy = true;
    co_return co_await store(std::move(record));
}

QCoro::Task<bool> ModeRecovery::noteSystemProxyCleared()
{
    auto record = pending();
    // With no record, or the proxy already cleared, the store already says what is wanted, so
    // nothing is written and the answer is true.
    if (!record || !record->systemProxy)
        co_return true;
    // If TUN is not recorded either, the record is now empty and store writes empty text.
    record->systemProxy = false;
    co_return co_await store(std::move(*record));
}

QCoro::Task<bool> ModeRecovery::noteTunStarted(QStringList bypassIps, QString gateway, bool dnsRoutes)
{
    // The TUN fields are replaced by this start's values; the proxy flag of the pending record is
    // kept.
    Record record = pending().value_or(Record{});
    record.tun = true;
    record.bypassIps = std::move(bypassIps);
    record.gateway = std::move(gateway);
    record.dnsRoutes = dnsRoutes;
    co_return co_await store(std::move(record));
}

QCoro::Task<bool> ModeRecovery::noteTunStopped()
{
    auto record = pending();
    if (!record || !record->tun)
        co_return true;
    // The TUN fields are cleared along with the flag, so a proxy-only record carries no old routes
    // or gateway.
    record->tun = false;
    record->bypassIps.clear();
    record->gateway.clear();
    record->dnsRoutes = false;
    co_return co_await store(std::move(*record));
}

QCoro::Task<bool> ModeRecovery::recoverIfNeeded()
{
    // The product entry point uses the default system-proxy backend and the MacosTunHelper
    // instance; the overload takes both so other objects can be passed in.
    auto proxy = SystemProxy::createDefault();
    co_return co_await recoverIfNeeded(*proxy, MacosTunHelper::instance());
}

QCoro::Task<bool> ModeRecovery::recoverIfNeeded(SystemProxy &proxy, MacosTunHelper &tun)
{
    const auto record = pending();
    bool found = false;
    if (record) {
        found = true;
        QStringList undone;
        QStringList left;
        if (record->systemProxy) {
            // The outcome of clearing only decides which list of the log line the proxy goes to;
            // the record is not rewritten here.
            const bool cleared = co_await proxy.clear();
            if (cleared)
                undone << QStringLiteral("system proxy cleared");
            else
                left << QStringLiteral("system proxy (it could not be turned off)");
        }
        if (record->tun) {
            // The record is only text in the store: its gateway reaches `route`
            // only when it is an IPv4 address, as every other route target.
            QString gateway = record->gateway;
            if (!gateway.isEmpty() && !MacosTunHelper::isIpv4Address(gateway)) {
                qCInfo(lcPlatform).noquote() << "The recorded gateway is not an IPv4 address; no host routes are undone";
                gateway.clear();
            }
            // The helper is given the recorded routes, gateway and DNS flag, so that stopTun can
            // delete what the crashed run added.
            tun.restoreLastStart(record->bypassIps, gateway, record->dnsRoutes);
            co_await tun.stopTun(QStringList());
            // Success is judged by re-reading the store: if the record still has tun set after
            // stopTun, the stop did not get as far as noting itself.
            const auto after = pending();
            if (after && after->tun)
                left << QStringLiteral("TUN routes and helper (no administrator password)");
            else
                undone << QStringLiteral("TUN routes deleted and helper ended");
        }
        // With both parts undone the line reads "Undoing system changes left by an earlier run:
        // system proxy cleared, TUN routes deleted and helper ended".
        QString line = QStringLiteral("Undoing system changes left by an earlier run: ")
            + (undone.isEmpty() ? QStringLiteral("nothing undone") : undone.join(QStringLiteral(", ")));
        if (!left.isEmpty())
            line += QStringLiteral("; still pending: ") + left.join(QStringLiteral(", "));
        qCInfo(lcPlatform).noquote() << line;
    }
    // A password kept by a run that did not close normally must not outlive it.
    co_await CacheUtil::removeKey();
    // True whenever a record was read, even if some part of it could not be undone.
    co_return found;
}

}
