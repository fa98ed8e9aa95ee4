/*
 * Reads the stored subscription (SUBSCRIBE_INFO) and turns its JSON fields into byte counts, a
 * plan name, a day count and a date, using overflow-checked whole-number parsing and saturating
 * arithmetic. Each Utils reader fetches and parses the stored text again on every call, so nothing
 * is cached between them. SubscriptionInfo::refresh takes one snapshot of all these values into
 * its fields and then emits changed once.
 */
#include "account/subscriptioninfo.h"

#include "account/accountlog.h"
#include "account/jsonmap.h"
#include "storage/settings.h"

#include <QDateTime>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace tovana::Utils {

using json = nlohmann::ordered_json;

namespace {

// Goes through tryMap, so each caller sees either a parsed object or nullopt.
std::optional<json> storedSubscription()
{
    return tryMap(getSubscribeInfo());
}

// A missing key gives 0, the same result as a value byteCount cannot read.
qint64 fieldBytes(const json &info, const char *key)
{
    const auto it = info.find(key);
    return it == info.end() ? 0 : byteCount(*it);
}

}

// `limit` lets a negative number reach one more than qint64 max. The check before each step keeps
// value*10+digit within limit. Example: value 922337203685477580 with digit 7 gives exactly max
// and is kept; with digit 8 it is rejected.
std::optional<qint64> parseWholeNumber(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    const bool negative = text[0] == u'-';
    if (text[0] == u'-' || text[0] == u'+')
        ++i;
    // A lone "+" or "-" has no digits and is rejected.
    if (i == text.size())
        return std::nullopt;
    quint64 value = 0;
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const quint64 digit = quint64(c.unicode() - u'0');
        if (value > (limit - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    // A magnitude of 2^63 cannot be negated as a qint64, so it maps straight to min.
    if (negative)
        return value == quint64(std::numeric_limits<qint64>::max()) + 1 ? std::numeric_limits<qint64>::min()
                                                                          : -qint64(value);
    return qint64(value);
}

// An unsigned value above qint64 max is clamped to max. Any other non-string value is parsed from
// its dump(), so 2.5 or true yield 0.
qint64 wholeNumberOrZero(const json &value)
{
    if (value.is_number_integer()) {
        if (value.is_number_unsigned() && value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return std::numeric_limits<qint64>::max();
        return value.get<qint64>();
    }
    const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                           : QString::fromStdString(value.dump());
    return parseWholeNumber(text).value_or(0);
}

// Floats are truncated toward zero: 1.9 becomes 1 and -1.9 becomes -1. The ±9.2e18 bounds keep the
// conversion inside the qint64 range. Text gives 0 here, unlike wholeNumberOrZero.
qint64 byteCount(const json &value)
{
    if (value.is_number_integer())
        return wholeNumberOrZero(value);
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d))
            return 0;
        if (d >= 9.2e18)
            return std::numeric_limits<qint64>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    return 0;
}

qint64 getTrafficUsed()
{
    const auto info = storedSubscription();
    if (!info)
        return 0;
    const qint64 u = fieldBytes(*info, "u");
    const qint64 d = fieldBytes(*info, "d");
    qint64 sum = 0;
    // An overflow needs both values to have the same sign, so the sign of u picks which limit is
    // returned.
    if (__builtin_add_overflow(u, d, &sum))
        return u > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

qint64 getTrafficTotal()
{
    const auto info = storedSubscription();
    return info ? fieldBytes(*info, "transfer_enable") : 0;
}

bool isTrafficExhausted()
{
    const qint64 total = getTrafficTotal();
    // A total of 0 means no limit and is never exhausted. With total 10, a used count of 10 is
    // exhausted and 9 is not.
    return total >= 1 && getTrafficUsed() >= total;
}

std::optional<QString> getPlanName()
{
    try {
        const auto info = storedSubscription();
        if (!info)
            return std::nullopt;
        const auto plan = info->find("plan");
        if (plan == info->end() || !plan->is_object())
            return std::nullopt;
        const auto name = plan->find("name");
        if (name == plan->end())
            return std::nullopt;
        // A name that is not text is thrown so the catch logs it. A missing name returns quietly.
        if (!name->is_string())
            throw std::invalid_argument("plan name is not text");
        return QString::fromStdString(name->get<std::string>());
    } catch (const std::exception &e) {
        qCDebug(lcAccount).noquote() << "Err GetPlanName: " + QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

QString toDateMin(qint64 msSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msSinceEpoch).toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}

std::optional<qint64> _daysLeft(const std::optional<json> &expiredAt, qint64 nowMs)
{
    if (!expiredAt || expiredAt->is_null())
        return std::nullopt;
    const double seconds = double(wholeNumberOrZero(*expiredAt));
    // Seconds are converted to double before multiplying, so the milliseconds cannot overflow.
    // Example: 1.2 days left gives 2, exactly 0 gives 0, and -0.3 gives -1.
    const double x = (seconds * 1000.0 - double(nowMs)) / 86'400'000.0;
    return qint64(x >= 0 ? std::ceil(x) : std::floor(x));
}

std::optional<qint64> _daysLeft(const std::optional<json> &expiredAt)
{
    return _daysLeft(expiredAt, QDateTime::currentMSecsSinceEpoch());
}

}

namespace tovana {

SubscriptionInfo::SubscriptionInfo(QObject *parent)
    : QObject(parent)
{
    // Fills every property at construction, before any view reads them.
    refresh();
}

void SubscriptionInfo::refresh()
{
    const auto info = Utils::tryMap(Utils::getSubscribeInfo());
    // Copied out once, so the day count and the date come from the same value.
    std::optional<nlohmann::ordered_json> expiredAt;
    bool hasPlan = false;
    if (info) {
        const auto plan = info->find("plan");
        // A plan key holding null counts as no plan.
        hasPlan = plan != info->end() && !plan->is_null();
        const auto e = info->find("expired_at");
        if (e != info->end())
            expiredAt = *e;
    }
    _hasPlan = hasPlan;
    _planName = Utils::getPlanName().value_or(QString());
    _trafficUsed = Utils::getTrafficUsed();
    _trafficTotal = Utils::getTrafficTotal();
    _trafficExhausted = Utils::isTrafficExhausted();
    _daysLeft = Utils::_daysLeft(expiredAt);
    _expiryDate.clear();
    if (expiredAt && !expiredAt->is_null()) {
        qint64 ms = 0;
        // If seconds×1000 overflows, expiryDate stays "".
        if (!__builtin_mul_overflow(Utils::wholeNumberOrZero(*expiredAt), qint64(1000), &ms))
            _expiryDate = Utils::toDateMin(ms);
    }
    emit changed();
}

}
