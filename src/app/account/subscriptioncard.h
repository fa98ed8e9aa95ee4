#pragma once

#include <QString>
#include <QVariantMap>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <optional>

namespace tovana {

// Which of the account's subscriptions is the one in use, from the stored
// subscription: its `subscription_id`, else every entry of its `plan_id`.
struct CurrentSubscription {
    std::optional<qint64> subscriptionId;
    std::optional<qint64> planId;

    // Read from SUBSCRIBE_INFO; a value that is missing, unreadable or not a
    // whole number counts as absent.
    static CurrentSubscription fromStored();
    bool matches(const nlohmann::ordered_json &entry) const;
};

// One card of the subscription switch sheet: the values it shows for one
// entry of the panel's subscription list.
struct SubscriptionCard {
    std::optional<qint64> id;   // absent when the entry has no whole-number id
    QString name;               // plan name, or "Unknown Plan"
    bool isCurrent = false;
    QString gigabytes;          // traffic allowance in whole gigabytes
    QString deviceLimit;        // the limit as text, or "Unlimited"
    QString expiry;             // "dd/MM/yyyy", or "Trọn đời"

    // "Lưu lượng N GB · Thiết bị D"
    QString trafficLine() const;
    // "HSD dd/MM/yyyy"
    QString expiryLine() const;
    // Only entries that are not in use, and have an id to send, can be switched to.
    bool canSwitch() const { return !isCurrent && id.has_value(); }

    static SubscriptionCard from(const nlohmann::ordered_json &entry, const CurrentSubscription &current);
    // For the sheet's list: id, name, isCurrent, canSwitch, gigabytes,
    // deviceLimit, expiry, trafficLine, expiryLine.
    QVariantMap toVariantMap() const;
};

}
