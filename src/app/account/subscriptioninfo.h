#pragma once

#include <QObject>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <optional>

// Values derived from the stored subscription (SUBSCRIBE_INFO). Every reader
// parses the stored text afresh.
namespace tovana::Utils {

// `u` + `d`, each 0 when missing.
qint64 getTrafficUsed();
// `transfer_enable`, 0 when missing (0 means no limit).
qint64 getTrafficTotal();
// A limited plan (total at least 1) whose traffic is used up.
bool isTrafficExhausted();
// `plan.name` when the stored subscription has a plan with a name.
std::optional<QString> getPlanName();
// "dd/MM/yyyy" in local time.
QString toDateMin(qint64 msSinceEpoch);

// A whole number written as decimal text (an optional sign, digits, blanks
// around); nullopt otherwise.
std::optional<qint64> parseWholeNumber(QStringView text);
// A whole number as is; text parsed as a whole number; 0 for anything else.
qint64 wholeNumberOrZero(const nlohmann::ordered_json &value);
// Byte counts: a number (fractions dropped), else 0.
qint64 byteCount(const nlohmann::ordered_json &value);

// Whole days until `expiredAt` (Unix seconds): rounded up while time is left,
// down once it has run out. nullopt when there is no end (absent or null).
std::optional<qint64> _daysLeft(const std::optional<nlohmann::ordered_json> &expiredAt, qint64 nowMs);
std::optional<qint64> _daysLeft(const std::optional<nlohmann::ordered_json> &expiredAt);

}

namespace tovana {

// The stored subscription as the home and settings screens show it. Call
// refresh() after SUBSCRIBE_INFO changed.
class SubscriptionInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasPlan READ hasPlan NOTIFY changed)
    Q_PROPERTY(QString planName READ planName NOTIFY changed)
    Q_PROPERTY(qint64 trafficUsed READ trafficUsed NOTIFY changed)
    Q_PROPERTY(qint64 trafficTotal READ trafficTotal NOTIFY changed)
    Q_PROPERTY(bool trafficExhausted READ trafficExhausted NOTIFY changed)
    // Whole days left, or null when the subscription has no end.
    Q_PROPERTY(QVariant daysLeft READ daysLeft NOTIFY changed)
    // "dd/MM/yyyy" of the end, "" when there is none.
    Q_PROPERTY(QString expiryDate READ expiryDate NOTIFY changed)

public:
    explicit SubscriptionInfo(QObject *parent = nullptr);

    bool hasPlan() const { return _hasPlan; }
    QString planName() const { return _planName; }
    qint64 trafficUsed() const { return _trafficUsed; }
    qint64 trafficTotal() const { return _trafficTotal; }
    bool trafficExhausted() const { return _trafficExhausted; }
    QVariant daysLeft() const { return _daysLeft ? QVariant(*_daysLeft) : QVariant(); }
    QString expiryDate() const { return _expiryDate; }

    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    bool _hasPlan = false;
    QString _planName;
    qint64 _trafficUsed = 0;
    qint64 _trafficTotal = 0;
    bool _trafficExhausted = false;
    std::optional<qint64> _daysLeft;
    QString _expiryDate;
};

}
