/*
 * Checks the localized message catalogues: how locale names are canonicalised and resolved to a
 * catalogue, which keys each catalogue holds, the exact texts screens show, and which locales the
 * delegate accepts. Loading runs AppLocalizationDelegate::load to completion, and the tests then
 * read messages both from the returned object and from static accessors, so a load changes what
 * later static reads return. A test that needs a given locale loads it itself. The catalogueText
 * checks name their catalogue explicitly and do not depend on whatever was loaded last.
 */
#include "frame/applocalizationdelegate.h"
#include "frame/s.h"

#include "support/testsupport.h"

#include <QSet>

#include <gtest/gtest.h>

using tovana::AppLocalizationDelegate;
using tovana::S;

namespace {

// Runs the delegate's asynchronous load to completion before returning. A fresh delegate is made
// for each call, so the delegate itself carries nothing from one load to the next.
S loadLocale(const QLocale &locale)
{
    return testsupport::runTask(AppLocalizationDelegate().load(locale));
}

// One locale and what is expected after loading it: currentName is the canonical name reported
// back, and connected and loading are two message texts. The label also becomes the test name.
struct LocaleCase {
    const char *label;
    QLocale locale;
    QString currentName;
    QString connected;
    QString loading;
};

class CatalogueLocaleTest : public ::testing::TestWithParam<LocaleCase> {};

// The same message is checked three ways: from the returned object, through the static of(), and
// by maybeOf() holding a value once a load has happened.
TEST_P(CatalogueLocaleTest, MessagesFollowTheLoadedLocale)
{
    const LocaleCase &c = GetParam();
    const S s = loadLocale(c.locale);
    EXPECT_EQ(S::currentLocale(), c.currentName);
    EXPECT_EQ(s.connected(), c.connected);
    EXPECT_EQ(s.loading(), c.loading);
    EXPECT_EQ(S::of().connected(), c.connected);
    EXPECT_TRUE(S::maybeOf().has_value());
}

// zh_TW and en_GB expect the English texts. zh_TW resolves to no catalogue of its own (see
// NamesAreCanonicalisedAndResolved), so English shows in its place.
INSTANTIATE_TEST_SUITE_P(
    Locales, CatalogueLocaleTest,
    ::testing::Values(
        LocaleCase{"vi_VN", QLocale(QLocale::Vietnamese, QLocale::Vietnam), "vi_VN", "Đã Kết Nối", "Đang Tải"},
        LocaleCase{"en_US", QLocale(QLocale::English, QLocale::UnitedStates), "en_US", "Connected", "Loading"},
        LocaleCase{"zh_CN", QLocale(QLocale::Chinese, QLocale::China), "zh_CN", "已连接", "加载中"},
        LocaleCase{"zh_TW", QLocale(QLocale::Chinese, QLocale::Taiwan), "zh_TW", "Connected", "Loading"},
        LocaleCase{"en_GB", QLocale(QLocale::English, QLocale::UnitedKingdom), "en_GB", "Connected", "Loading"}),
    [](const auto &info) { return std::string(info.param.label); });

// Loading Vietnamese first and then zh_TW shows that an unresolved locale replaces the earlier
// texts with English instead of keeping the Vietnamese ones.
TEST(CatalogueTest, UnresolvedLocaleShowsEnglishForEveryKey)
{
    loadLocale(QLocale(QLocale::Vietnamese, QLocale::Vietnam));
    loadLocale(QLocale(QLocale::Chinese, QLocale::Taiwan));
    // Every listed key name must map back to a key, and the displayed message must equal the en
    // catalogue text for that key.
    for (const QString &name : S::keys()) {
        const auto key = S::keyOf(name);
        ASSERT_TRUE(key);
        EXPECT_EQ(S::message(*key), S::catalogueText(QStringLiteral("en"), *key)) << name.toStdString();
    }
    // Installed catalogues stay: going back needs no new data.
    loadLocale(QLocale(QLocale::Vietnamese, QLocale::Vietnam));
    // This key is not among the ones checked in the parameterised test, so passing here shows the
    // Vietnamese texts are active again beyond just a couple of messages.
    EXPECT_EQ(S::of().noServer(), QStringLiteral("Không Có Máy Chủ, Vui Lòng Đăng Nhập Trước!!"));
}

// Pins the key count at 151 with no duplicate names. The en and vi catalogues must hold a
// non-empty text for every key, zh_CN must hold every key except the three dns names, and
// englishDefault must match the en text.
TEST(CatalogueTest, ChineseLacksOnlyTheDnsEntriesAndFallsBackForThem)
{
    const QSet<QString> dns{QStringLiteral("dnsCustom"), QStringLiteral("dnsCustomMsg"), QStringLiteral("dnsCustomTitle")};
    const QStringList keys = S::keys();
    EXPECT_EQ(keys.size(), 151);
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    for (const QString &name : keys) {
        const S::Key key = *S::keyOf(name);
        for (const char *catalogue : {"en", "vi"}) {
            const auto text = S::catalogueText(QString::fromLatin1(catalogue), key);
            ASSERT_TRUE(text) << catalogue << " " << name.toStdString();
            EXPECT_FALSE(text->isEmpty());
        }
        const auto chinese = S::catalogueText(QStringLiteral("zh_CN"), key);
        // has_value must be false exactly for the dns names, so zh_CN gaining or losing any other
        // key fails here.
        EXPECT_EQ(chinese.has_value(), !dns.contains(name)) << name.toStdString();
        EXPECT_EQ(S::englishDefault(key), *S::catalogueText(QStringLiteral("en"), key));
    }
    // With zh_CN loaded, a key it lacks shows the English text while a key it has shows the
    // Chinese one.
    loadLocale(QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_EQ(S::of().dnsCustom(), QStringLiteral("Custom DNS"));
    EXPECT_EQ(S::of().close(), QStringLiteral("关闭"));
}

// The messages screens display, exactly as they are shown.
TEST(CatalogueTest, DisplayedMessagesHaveTheirFixedTexts)
{
    struct Row {
        const char *key;
        const char *en;
        const char *vi;
        const char *zh;
    };
    // Keys are Latin-1 names. The texts are converted from UTF-8 source literals and must match
    // the catalogue byte for byte, punctuation and spacing included.
    const Row rows[] = {
        {"close", "Close", "Đóng", "关闭"},
        {"connected", "Connected", "Đã Kết Nối", "已连接"},
        {"contactSupport", "Contact Support", "Liên hệ hỗ trợ", "联系客服"},
        {"gettingServer", "Getting Server...", "Đang Lấy Máy Chủ...", "正在获取服务器..."},
        {"inputMail", "Please input email", "Vui lòng nhập email", "请输入邮箱"},
        {"inputPass", "Please input password", "Vui lòng nhập mật khẩu", "请输入密码"},
        {"loading", "Loading", "Đang Tải", "加载中"},
        {"loginFailed", "Login Failed", "Đăng Nhập Thất Bại", "登录失败"},
        {"loginSuccess", "Login Successfully", "Đăng Nhập Thành Công", "登录成功"},
        {"logoutSuccess", "Logout Successfully !!", "Đăng Xuất Thành Công!!", "登出成功！"},
        {"noServer", "No Server Available, Login Account First !!", "Không Có Máy Chủ, Vui Lòng Đăng Nhập Trước!!", "没有可用服务器，请先登录！"},
        {"requiredPass", "Password must be at least 8 characters long", "Mật khẩu phải có ít nhất 8 ký tự", "密码至少需8个字符"},
        {"updateServerFailed", "Update Server Failed", "Cập Nhật Máy Chủ Thất Bại", "服务器更新失败"},
        {"updateServerSuccess", "Update Server Successfully !!", "Cập Nhật Máy Chủ Thành Công!!", "服务器更新成功！"},
    };
    for (const Row &row : rows) {
        const auto key = S::keyOf(QString::fromLatin1(row.key));
        ASSERT_TRUE(key) << row.key;
        EXPECT_EQ(S::catalogueText(QStringLiteral("en"), *key), QString::fromUtf8(row.en)) << row.key;
        EXPECT_EQ(S::catalogueText(QStringLiteral("vi"), *key), QString::fromUtf8(row.vi)) << row.key;
        EXPECT_EQ(S::catalogueText(QStringLiteral("zh_CN"), *key), QString::fromUtf8(row.zh)) << row.key;
    }
}

// Canonicalising lower-cases the language, upper-cases the region and turns a hyphen into an
// underscore, e.g. "en-us" becomes "en_US" and "EN" becomes "en". Resolution maps vi_VN to vi,
// en_US and en to en, and only zh_CN to zh_CN. zh_TW, plain zh, fr_FR and the empty name all give
// nullopt.
TEST(CatalogueTest, NamesAreCanonicalisedAndResolved)
{
    struct Case {
        const char *raw;
        const char *canonical;
        std::optional<QString> catalogue;
    };
    const Case cases[] = {
        {"vi_VN", "vi_VN", QStringLiteral("vi")},
        {"en-us", "en_US", QStringLiteral("en")},
        {"ZH_cn", "zh_CN", QStringLiteral("zh_CN")},
        {"zh-TW", "zh_TW", std::nullopt},
        {"zh", "zh", std::nullopt},
        {"EN", "en", QStringLiteral("en")},
        {"fr_FR", "fr_FR", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case &c : cases) {
        const QString canonical = S::canonicalName(QString::fromLatin1(c.raw));
        EXPECT_EQ(canonical, QString::fromLatin1(c.canonical)) << c.raw;
        EXPECT_EQ(S::resolve(canonical), c.catalogue) << c.raw;
    }
    EXPECT_EQ(S::localeNameOf(QLocale(QLocale::Vietnamese, QLocale::Vietnam)), QStringLiteral("vi_VN"));
}

// isSupported accepts zh_TW even though it resolves to no catalogue, which is why loading it falls
// back to English. shouldReload compared with itself is false.
TEST(CatalogueTest, DelegateServesEnglishVietnameseAndChineseOnly)
{
    const AppLocalizationDelegate delegate;
    EXPECT_TRUE(delegate.isSupported(QLocale(QLocale::English, QLocale::UnitedStates)));
    EXPECT_TRUE(delegate.isSupported(QLocale(QLocale::Vietnamese, QLocale::Vietnam)));
    EXPECT_TRUE(delegate.isSupported(QLocale(QLocale::Chinese, QLocale::Taiwan)));
    EXPECT_FALSE(delegate.isSupported(QLocale(QLocale::French, QLocale::France)));
    EXPECT_FALSE(delegate.isSupported(QLocale(QLocale::Russian, QLocale::Russia)));
    EXPECT_FALSE(delegate.shouldReload(delegate));
}

}
