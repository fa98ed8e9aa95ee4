/*
 * Builds display cards for the subscription entries the panel returns. CurrentSubscription reads
 * the stored subscription's ids and decides which entry is the active one. SubscriptionCard::from
 * reads the name, traffic, device limit and expiry, each with a fallback when absent. toVariantMap
 * exposes those values together with the composed text lines to the view. The helpers in the
 * anonymous namespace treat a missing key and a null value the same way.
 */
#include "account/subscriptioncard.h"

#include "account/jsonmap.h"
#include "account/subscriptioninfo.h"
#include "storage/settings.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cmath>

namespace tovana {

using json = nlohmann::ordered_json;

namespace {

// 2^30 bytes, so the gigabytes shown here are binary.
constexpr double kBytesPerGigabyte = 1073741824.0;

// Returns null for a non-object, a missing key or a null value, so callers test a single pointer.
const json *field(const json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::optional<qint64> wholeNumberField(const json &object, const char *key)
{
    const json *value = field(object, key);
    // Only integer JSON numbers count, so 5.0 or "5" give nullopt.
    if (!value || !value->is_number_integer())
        return std::nullopt;
    return Utils::wholeNumberOrZero(*value);
}

QString valueText(const json &value)
{
    // Strings come back without quotes; any other value comes back as its JSON text, for example 3
    // gives "3" and true gives "true".
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

QString gigabytesOf(const json *transferEnable)
{
    if (!transferEnable || !transferEnable->is_number())
        return QStringLiteral("0");
    // For example, 107374182400 bytes gives 100, and about 1.6 GB rounds to "2".
    const double gb = transferEnable->get<double>() / kBytesPerGigabyte;
    if (!std::isfinite(gb))
        return QStringLiteral("0");
    return QString::number(std::round(gb), 'f', 0);
}

// Day and month with two digits, the year as it is.
QString dateOf(qint64 seconds)
{
    // The date is taken in local time, so a timestamp near midnight can show different days in
    // different zones.
    const QDate date = QDateTime::fromSecsSinceEpoch(seconds).toLocalTime().date();
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

}

CurrentSubscription CurrentSubscription::fromStored()
{
    CurrentSubscription current;
    if (const auto info = Utils::tryMap(Utils::getSubscribeInfo())) {
        current.subscriptionId = wholeNumberField(*info, "subscription_id");
        current.planId = wholeNumberField(*info, "plan_id");
    }
    return current;
}

bool CurrentSubscription::matches(const json &entry) const
{
    // A stored subscription id takes precedence over the plan id. For example, stored subscription
    // 7 does not match entry 8 even when both are on the same plan.
    if (subscriptionId)
        return wholeNumberField(entry, "id") == subscriptionId;
    if (planId)
        return wholeNumberField(entry, "plan_id") == planId;
    // With neither id stored, no entry is marked as current.
    return false;
}

QString SubscriptionCard::trafficLine() const
{
    // For example, 100 GB and a limit of 3 give the traffic text followed by "100", " GB · ", the
    // device text and "3".
    return QCoreApplication::translate("Tovana", "Lưu lượng ") + gigabytes
        + QCoreApplication::translate("Tovana", " GB · Thiết bị ") + deviceLimit;
}

QString SubscriptionCard::expiryLine() const
{
    return QCoreApplication::translate("Tovana", "HSD ") + expiry;
}

SubscriptionCard SubscriptionCard::from(const json &entry, const CurrentSubscription &current)
{
    SubscriptionCard card;
    card.id = wholeNumberField(entry, "id");
    const json *plan = field(entry, "plan");
    const json *planName = plan ? field(*plan, "name") : nullptr;
    card.name = planName ? valueText(*planName) : QCoreApplication::translate("Tovana", "Unknown Plan");
    card.isCurrent = current.matches(entry);
    card.gigabytes = gigabytesOf(field(entry, "transfer_enable"));
    const json *limit = field(entry, "device_limit");
    // The entry's own device_limit wins over the plan's; with neither present the card shows
    // "Unlimited".
    if (!limit && plan)
        limit = field(*plan, "device_limit");
    card.deviceLimit = limit ? valueText(*limit) : QCoreApplication::translate("Tovana", "Unlimited");
    const json *expiredAt = field(entry, "expired_at");
    // A missing or null expired_at shows "Trọn đời"; otherwise the value goes through
    // wholeNumberOrZero and then dateOf.
    card.expiry = expiredAt ? dateOf(Utils::wholeNumberOrZero(*expiredAt)) : QCoreApplication::translate("Tovana", "Trọn đời");
    return card;
}

QVariantMap SubscriptionCard::toVariantMap() const
{
    // An absent id becomes a null QVariant, so the view can tell it apart from id 0.
    return {
        {QStringLiteral("id"), id ? QVariant(*id) : QVariant()},
        {QStringLiteral("name"), name},
        {QStringLiteral("isCurrent"), isCurrent},
        {QStringLiteral("canSwitch"), canSwitch()},
        {QStringLiteral("gigabytes"), gigabytes},
        {QStringLiteral("deviceLimit"), deviceLimit},
        {QStringLiteral("expiry"), expiry},
        {QStringLiteral("trafficLine"), trafficLine()},
        {QStringLiteral("expiryLine"), expiryLine()},
    };
}

}
