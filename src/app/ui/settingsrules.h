#pragma once

#include "engine/connectiontype.h"
#include "frame/appmodel.h"

#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <optional>

// The rules of the settings screen: every text and choice it derives from
// the stored subscription, the e-mail, the application state and the
// user's input. Pure functions; the screen's state object applies them.
namespace tovana::settings {

// Fixed texts.
inline const QString kDash = QStringLiteral("—");
inline const QString kLoading = QStringLiteral("loading...");
inline const QString kUnknown = QStringLiteral("unknown");

// Fixed texts in the program's language.
inline QString lifetimeText() { return QCoreApplication::translate("Tovana", "Trọn đời"); }
inline QString noPlanNameText() { return QCoreApplication::translate("Tovana", "Gia hạn tự động"); }
inline QString sudoNoticeText() { return QCoreApplication::translate("Tovana", "Sẽ hỏi lại mật khẩu lần kết nối tiếp"); }
inline QString factoryResetToastText() { return QCoreApplication::translate("Tovana", "Đã khôi phục (UI)"); }
inline QString linkFailedPrefix() { return QCoreApplication::translate("Tovana", "Không thể mở liên kết: "); }
inline QString dnsChosenPrefix() { return QCoreApplication::translate("Tovana", "Đã chọn: "); }

// How long the notice after forgetting the administrator password stays.
inline constexpr std::chrono::milliseconds kSudoNoticeDuration = std::chrono::seconds(4);

// The bar under the account card fills over this many days.
inline constexpr qint64 kBarDays = 30;

// "" for an e-mail without letters to show; else one or two upper-case
// letters: the part before the first "@" is split at ".", "-", "_" and "+";
// one piece gives its first two characters, more give the first character of
// each of the first two.
QString initialsFromEmail(const QString &email);
// The e-mail, or "—" when it is empty.
QString emailText(const QString &email);
// The plan's name, or "Gia hạn tự động" when there is none.
QString planNameText(const std::optional<QString> &planName);

// The account's subscription as the settings screen reads it from
// SUBSCRIBE_INFO.
struct Account {
    // A "plan" value that is not null.
    bool hasPlan = false;
    // "expired_at" is there and not null.
    bool hasEnd = false;
    // Whole days until "expired_at"; none when it is missing or null.
    std::optional<qint64> daysLeft;
    // "expired_at" when it is an integer (Unix seconds).
    std::optional<qint64> expiresAt;
    // "u" + "d" and "transfer_enable", each 0 when missing.
    qint64 used = 0;
    qint64 allowance = 0;

    // A plan without an end ("expired_at" missing or null).
    bool lifetime() const { return hasPlan && !hasEnd; }

    // A text that is missing, not JSON or not an object counts as no information.
    static Account fromSubscription(const std::optional<QString> &text, qint64 nowMs);
};

// The bar's value 0..1: days left limited to 0..30, over 30, for a plan with
// an end; none (an indeterminate bar) otherwise.
std::optional<double> barValue(const Account &account);
// Under the bar, left: "—", "Trọn đời", "Hết hạn" or "Còn lại <n> ngày".
QString barLeftText(const Account &account);

// A text of the "Tovana" translations with %n standing for a count of days
// ("Còn lại %n ngày"): its plural form in the chosen language, with counts
// beyond int written out whole.
QString dayCountText(const char *source, qint64 days);
// Under the bar, right: "đến " and the end as dd/MM/yyyy (local time),
// "Trọn đời" or "—".
QString barRightText(const Account &account);

// The three cells of the strip under the account card.
struct StripCells {
    QString capacity;   // "DUNG LƯỢNG"
    QString used;       // "ĐÃ DÙNG"
    QString days;       // "HẠN (NGÀY)"
};
StripCells stripCells(const Account &account);

// The refresh period input: the text without anything but the digits 0 to
// 9, and the period it stands for (660 when empty, limited to 1..99999).
QString cleanPeriodText(const QString &text);
qint64 periodFromText(const QString &cleanText);
// The period to put into the input when auto-update is switched: 660 when it
// is now on and the input is blank; none otherwise.
std::optional<qint64> periodOnAutoUpdate(bool on, const QString &inputText);

// Segments. Theme: "Sáng" (light) 0, "Tối" (dark) 1, "Auto" (system) 2.
int themeSegmentIndex(AppModel::ThemeMode mode);
AppModel::ThemeMode themeForSegment(int index);
// Language: "VI" 0, "EN" 1 (the locale's current language code is "en").
int languageSegmentIndex(const QLocale &locale);
QString languageForSegment(int index);
// Connection: "Proxy" 0, "XrayTun" 1 (stored type vpn).
int connectionSegmentIndex(ConnectionType type);
ConnectionType connectionForSegment(int index);

// Row and footer texts.
// "v<version>  ", or "...  " while the version is not known.
QString versionRowText(const QString &version);
// "Tovana " followed by "v<version>" once known.
QString footerVersionText(const QString &version);
// "X-Device: " and the device text; "Xray: " and the core version text.
QString deviceLine(const QString &deviceText);
QString coreLine(const QString &coreVersionText);
// "Đã lưu tạm mật khẩu" or "Chưa nhập mật khẩu".
QString sudoSubtitle(bool verified);
// The preset's label, " · " and its note.
QString dnsSubtitle(int presetValue);

}
