/*
 * Stateless helpers behind the settings screen. They parse a subscription JSON text into an
 * Account and derive from it the bar value, texts and strip cells the account card shows. They
 * also clean and bound the auto-update period typed by the user. They map theme, language and
 * connection choices to and from segment indices. Each result depends only on its arguments and on
 * the settings, formatting and translations it reads.
 */
#include "ui/settingsrules.h"

#include "account/subscriptioninfo.h"
#include "config/dnspreset.h"
#include "frame/transferutil.h"
#include "storage/settings.h"

#include <QDateTime>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <limits>

namespace tovana::settings {

using json = nlohmann::ordered_json;

namespace {

// The first `count` characters of `text`, a surrogate pair counting as one.
QString leadingCharacters(const QString &text, int count)
{
    int end = 0;
    for (int taken = 0; taken < count && end < text.size(); ++taken)
        end += (text.at(end).isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
    return text.left(end);
}

qint64 countOf(const json &info, const char *key)
{
    const auto it = info.find(key);
    // A missing key counts as zero bytes.
    return it == info.end() ? 0 : Utils::byteCount(*it);
}

}

QString initialsFromEmail(const QString &email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    // Only the part before the first '@' is used, or the whole text when there is none.
    const QString name = at >= 0 ? email.left(at) : email;
    QStringList pieces;
    QString piece;
    auto flush = [&] {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces << trimmed;
        piece.clear();
    };
    // Dots, hyphens, underscores and plus signs split the name, and blank pieces are dropped; for
    // example, "ab.cd@x" gives "AC" and "xyz@x" gives "XY".
    for (const QChar c : name) {
        if (c == u'.' || c == u'-' || c == u'_' || c == u'+')
            flush();
        else
            piece += c;
    }
    flush();
    if (pieces.isEmpty())
        return {};
    if (pieces.size() == 1)
        return leadingCharacters(pieces.first(), 2).toUpper();
    return (leadingCharacters(pieces.at(0), 1) + leadingCharacters(pieces.at(1), 1)).toUpper();
}

QString emailText(const QString &email)
{
    return email.isEmpty() ? kDash : email;
}

QString planNameText(const std::optional<QString> &planName)
{
    return planName && !planName->isEmpty() ? *planName : noPlanNameText();
}

Account Account::fromSubscription(const std::optional<QString> &text, qint64 nowMs)
{
    Account account;
    // A missing, unparsable or non-object text yields a default Account.
    if (!text)
        return account;
    json info;
    try {
        info = json::parse(text->toStdString());
    } catch (const std::exception &) {
        return account;
    }
    if (!info.is_object())
        return account;

    const auto plan = info.find("plan");
    // A plan key holding null counts as no plan.
    account.hasPlan = plan != info.end() && !plan->is_null();

    std::optional<json> expiredAt;
    // Any non-null expired_at sets hasEnd, but only integers become expiresAt; an unsigned value
    // above qint64's maximum is left unset.
    if (const auto e = info.find("expired_at"); e != info.end() && !e->is_null()) {
        expiredAt = *e;
        account.hasEnd = true;
        if (e->is_number_integer()) {
            if (e->is_number_unsigned()) {
                const auto seconds = e->get<std::uint64_t>();
                if (seconds <= std::uint64_t(std::numeric_limits<qint64>::max()))
                    account.expiresAt = qint64(seconds);
            } else {
                account.expiresAt = e->get<qint64>();
            }
        }
    }
    account.daysLeft = Utils::_daysLeft(expiredAt, nowMs);

    // Negative u or d counts as 0, and their sum saturates at the qint64 maximum instead of
    // wrapping.
    const qint64 u = std::max<qint64>(0, countOf(info, "u"));
    const qint64 d = std::max<qint64>(0, countOf(info, "d"));
    if (__builtin_add_overflow(u, d, &account.used))
        account.used = std::numeric_limits<qint64>::max();
    account.allowance = countOf(info, "transfer_enable");
    return account;
}

std::optional<double> barValue(const Account &account)
{
    // There is no bar without a plan or a known day count, or for a lifetime account.
    if (!account.hasPlan || !account.daysLeft || account.lifetime())
        return std::nullopt;
    // Days are clamped to 0..kBarDays, so a past end gives 0.0 and more than kBarDays gives 1.0.
    return double(std::clamp<qint64>(*account.daysLeft, 0, kBarDays)) / double(kBarDays);
}

QString barLeftText(const Account &account)
{
    if (!account.hasPlan)
        return kDash;
    if (account.lifetime())
        return lifetimeText();
    if (!account.daysLeft)
        return kDash;
    if (*account.daysLeft < 0)
        return QCoreApplication::translate("Tovana", "Hết hạn");
    return dayCountText(QT_TRANSLATE_N_NOOP("Tovana", "Còn lại %n ngày"), *account.daysLeft);
}

QString dayCountText(const char *source, qint64 days)
{
    // Plural lookup needs an int; a count outside int range is clamped for the lookup, then the
    // clamped number in the text is swapped for the real one.
    const int n = int(std::clamp<qint64>(days, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    QString text = QCoreApplication::translate("Tovana", source, nullptr, n);
    if (n != days)
        text.replace(QString::number(n), QString::number(days));
    return text;
}

QString barRightText(const Account &account)
{
    QString end = kDash;
    qint64 ms = 0;
    // Seconds become milliseconds only without overflow; otherwise a lifetime account shows the
    // lifetime text, and any other account shows the dash.
    if (account.expiresAt && !__builtin_mul_overflow(*account.expiresAt, qint64(1000), &ms))
        end = Utils::toDateMin(ms);
    else if (account.lifetime())
        end = lifetimeText();
    return QCoreApplication::translate("Tovana", "đến ") + end;
}

StripCells stripCells(const Account &account)
{
    StripCells cells{kDash, kDash, kDash};
    if (!account.hasPlan)
        return cells;
    // Capacity shows infinity when the allowance is not positive, and used stays a dash at zero.
    cells.capacity = account.allowance > 0 ? TransferUtil::toHumanReadable(double(account.allowance))
                                           : QStringLiteral("∞");
    if (account.used > 0)
        cells.used = TransferUtil::toHumanReadable(double(account.used));
    if (account.lifetime())
        cells.days = QStringLiteral("∞");
    else if (account.daysLeft)
        cells.days = QString::number(std::max<qint64>(0, *account.daysLeft));
    return cells;
}

QString cleanPeriodText(const QString &text)
{
    QString digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

qint64 periodFromText(const QString &cleanText)
{
    // Input left empty after cleaning means the default period.
    if (cleanText.isEmpty())
        return Utils::kDefaultUpdateMinutes;
    // Leading zeros do not count; anything longer than the limit's digits is above it.
    qsizetype first = 0;
    // The loop stops one short of the end, so "000" keeps a single "0", which then clamps to the
    // minimum.
    while (first < cleanText.size() - 1 && cleanText.at(first) == u'0')
        ++first;
    const QString significant = cleanText.mid(first);
    // More than nine significant digits is above the maximum, and up to nine fit toLongLong; for
    // example, "0000123" gives 123 before clamping.
    if (significant.size() > 9)
        return Utils::kMaxUpdateMinutes;
    return std::clamp<qint64>(significant.toLongLong(), Utils::kMinUpdateMinutes, Utils::kMaxUpdateMinutes);
}

std::optional<qint64> periodOnAutoUpdate(bool on, const QString &inputText)
{
    // Only turning auto-update on over a blank field suggests the default period.
    if (on && inputText.trimmed().isEmpty())
        return Utils::kDefaultUpdateMinutes;
    return std::nullopt;
}

int themeSegmentIndex(AppModel::ThemeMode mode)
{
    switch (mode) {
    case AppModel::ThemeMode::Light:
        return 0;
    case AppModel::ThemeMode::Dark:
        return 1;
    case AppModel::ThemeMode::System:
        break;
    }
    // System and any value outside the enum map to segment 2.
    return 2;
}

AppModel::ThemeMode themeForSegment(int index)
{
    switch (index) {
    case 0:
        return AppModel::ThemeMode::Light;
    case 1:
        return AppModel::ThemeMode::Dark;
    default:
        return AppModel::ThemeMode::System;
    }
}

int languageSegmentIndex(const QLocale &locale)
{
    // QLocale keeps languages under their current codes ("iw" reads as "he").
    const QString code = QLocale::languageToCode(locale.language());
    if (code == QLatin1String("en"))
        return 1;
    if (code == QLatin1String("zh"))
        return 2;
    // Any language other than English or Chinese selects segment 0.
    return 0;
}

QString languageForSegment(int index)
{
    switch (index) {
    case 1:
        return QStringLiteral("en");
    case 2:
        return QStringLiteral("zh");
    default:
        return QStringLiteral("vi");
    }
}

int connectionSegmentIndex(ConnectionType type)
{
    return type == ConnectionType::vpn ? 1 : 0;
}

ConnectionType connectionForSegment(int index)
{
    // Any index other than 1 means system proxy.
    return index == 1 ? ConnectionType::vpn : ConnectionType::systemProxy;
}

QString versionRowText(const QString &version)
{
    return (version.isEmpty() ? QStringLiteral("...") : QStringLiteral("v") + version) + QStringLiteral("  ");
}

QString footerVersionText(const QString &version)
{
    return QStringLiteral("Tovana ") + (version.isEmpty() ? QString() : QStringLiteral("v") + version);
}

QString deviceLine(const QString &deviceText)
{
    return QStringLiteral("X-Device: ") + deviceText;
}

QString coreLine(const QString &coreVersionText)
{
    return QStringLiteral("Xray: ") + coreVersionText;
}

QString sudoSubtitle(bool verified)
{
    return verified ? QCoreApplication::translate("Tovana", "Đã lưu tạm mật khẩu")
                    : QCoreApplication::translate("Tovana", "Chưa nhập mật khẩu");
}

QString dnsSubtitle(int presetValue)
{
    const DnsPreset &preset = DnsPreset::fromValue(presetValue);
    // The note is looked up as a translation source at call time; the label is shown as stored.
    return QString::fromStdString(preset.label) + QStringLiteral(" · ") + QCoreApplication::translate("Tovana", preset.note.c_str());
}

}
