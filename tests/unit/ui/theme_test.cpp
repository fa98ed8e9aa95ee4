/*
 * Tests the UI theme built on the app model. Each theme mode, with the system preference faked by
 * a flag, must settle on its light or dark colour roles through a timed cross-fade. Text styles
 * must carry fixed sizes, weights and faces, every text colour must keep a contrast ratio of at
 * least 4.5 on its backgrounds, and desktop colour-scheme values must map to dark, light or no
 * answer.
 */
#include "frame/appmodel.h"
#include "frame/desktopappearance.h"
#include "storage/cacheutil.h"
#include "ui/uitheme.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using tovana::AppModel;
using tovana::UiTheme;

namespace {

// A fresh store before the application state reads it.
struct FreshStore {
    FreshStore() { tovana::CacheUtil::useInMemoryForTests(); }
};

// Members are built in declaration order: the in-memory store exists before the model reads it,
// systemDark exists before the model's callback can read it, and the theme is built on a finished
// model.
class ThemeTest : public ::testing::Test {
protected:
    FreshStore store;
    bool systemDark = false;
    // The callback reads systemDark on each call, so a test fakes the system preference by
    // assigning the field before switching mode.
    AppModel model{nullptr, [this] { return systemDark; }};
    UiTheme theme{&model};
};

}

TEST_F(ThemeTest, RolesFollowTheThemeMode)
{
    struct Case {
        AppModel::ThemeMode mode;
        bool systemDark;
        bool dark;
        QColor background, surface, text, error;
    };
    const QColor light(0xF9, 0xFA, 0xFB), navy(0x10, 0x18, 0x28), white(Qt::white), card(0x16, 0x21, 0x37);
    const QColor ink(0x11, 0x18, 0x27), paper(0xF2, 0xF4, 0xF7), brand(0xD4, 0x18, 0x35), accent(0xEC, 0x51, 0x68);
    // System follows systemDark while Light and Dark ignore it; the Light case sets systemDark
    // true and still expects light colours. The brand colour is the same in every case.
    const Case cases[] = {
        {AppModel::ThemeMode::Light, true, false, light, white, ink, brand},
        {AppModel::ThemeMode::Dark, false, true, navy, card, paper, accent},
        {AppModel::ThemeMode::System, false, false, light, white, ink, brand},
        {AppModel::ThemeMode::System, true, true, navy, card, paper, accent},
    };
    for (const Case &c : cases) {
        systemDark = c.systemDark;
        model.setThemeMode(c.mode);
        // The cross-fade ends on the target colours.
        ASSERT_TRUE(QTest::qWaitFor([&] { return theme.darkness() == (c.dark ? 1.0 : 0.0); }, 2000));
        EXPECT_EQ(theme.dark(), c.dark);
        EXPECT_EQ(theme.background(), c.background);
        EXPECT_EQ(theme.surface(), c.surface);
        EXPECT_EQ(theme.text(), c.text);
        EXPECT_EQ(theme.error(), c.error);
        EXPECT_EQ(theme.brand(), brand);
    }
}

TEST_F(ThemeTest, AChangeCrossFadesOverTheNamedDuration)
{
    // The spy is attached before the mode change so it counts every colorsChanged of the fade;
    // more than two emissions means in-between steps were sent, not just a start and an end.
    QSignalSpy colours(&theme, &UiTheme::colorsChanged);
    model.setThemeMode(AppModel::ThemeMode::Dark);
    // dark() reports the target at once; only darkness() moves over time.
    EXPECT_TRUE(theme.dark());
    // Not there at once: the colours pass through in-between values.
    EXPECT_LT(theme.darkness(), 1.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return theme.darkness() == 1.0; }, 2000));
    EXPECT_GT(colours.count(), 2);
    EXPECT_EQ(theme.motion()->themeChange, 200);
}

TEST_F(ThemeTest, TextStylesCarryTheirSizesWeightsAndFaces)
{
    struct Case {
        tovana::TextStyle *style;
        int size;
        int weight;
        const char *family;
    };
    const auto *v6 = theme.v6Type();
    const auto *auth = theme.authType();
    const Case cases[] = {
        {v6->property("title").value<tovana::TextStyle *>(), 20, 800, "Be Vietnam Pro"},
        {v6->property("statValue").value<tovana::TextStyle *>(), 21, 700, "IBM Plex Mono"},
        {v6->property("ping").value<tovana::TextStyle *>(), 13, 600, "IBM Plex Mono"},
        {v6->property("section").value<tovana::TextStyle *>(), 12, 700, "Be Vietnam Pro"},
        {auth->property("h1").value<tovana::TextStyle *>(), 26, 900, "Be Vietnam Pro"},
        {auth->property("fieldText").value<tovana::TextStyle *>(), 16, 600, "Be Vietnam Pro"},
    };
    // Styles are fetched as QObject properties by name, so a misspelt or missing property gives
    // null and the ASSERT stops before it is used; weight is cast to int to compare with plain
    // numbers.
    for (const Case &c : cases) {
        ASSERT_TRUE(c.style);
        EXPECT_EQ(c.style->font().pixelSize(), c.size);
        EXPECT_EQ(int(c.style->font().weight()), c.weight);
        EXPECT_EQ(c.style->font().family(), QLatin1String(c.family));
    }
    auto *section = v6->property("section").value<tovana::TextStyle *>();
    EXPECT_NEAR(section->font().letterSpacing(), 0.6, 0.02);
    EXPECT_EQ(section->color(), QColor(0x5E, 0x69, 0x7D));
    EXPECT_DOUBLE_EQ(auth->property("h1").value<tovana::TextStyle *>()->lineHeight(), 1.1);
}

TEST_F(ThemeTest, AuthColoursUseTheirDarkValues)
{
    model.setThemeMode(AppModel::ThemeMode::Dark);
    ASSERT_TRUE(QTest::qWaitFor([&] { return theme.darkness() == 1.0; }, 2000));
    auto *sub = theme.authType()->property("sub").value<tovana::TextStyle *>();
    // rgb() drops alpha, so the colour and its opacity are checked apart: white at about 65 %.
    EXPECT_EQ(sub->color().rgb(), QColor(Qt::white).rgb());
    EXPECT_NEAR(sub->color().alphaF(), 0.65, 0.01);
    EXPECT_NEAR(theme.authType()->actionIcon().alphaF(), 0.85, 0.01);
    EXPECT_EQ(theme.brandText(), QColor(0xEC, 0x51, 0x68));
}

namespace {

// WCAG 2 relative luminance and contrast ratio; a colour with alpha is seen
// over the background it is drawn on.
double luminance(const QColor &c)
{
    // Linearises an sRGB channel in 0..1: 0.5 gives ((0.5 + 0.055) / 1.055)^2.4 ≈ 0.214, while
    // values up to 0.03928 are only divided by 12.92.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

QColor over(const QColor &fg, const QColor &bg)
{
    // Blends a translucent colour over its background into an opaque one: white at alpha 0.65 over
    // black gives 0.65 in each channel.
    const double a = fg.alphaF();
    return QColor::fromRgbF(float(fg.redF() * a + bg.redF() * (1 - a)), float(fg.greenF() * a + bg.greenF() * (1 - a)),
                            float(fg.blueF() * a + bg.blueF() * (1 - a)));
}

double contrast(const QColor &fg, const QColor &bg)
{
    const double a = luminance(over(fg, bg)), b = luminance(bg);
    // The lighter luminance over the darker, each plus 0.05, so the ratio runs from 1 for equal
    // colours to 21 for white on black (1.05 / 0.05).
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

}

TEST(ThemeContrast, EveryTextColourReadsOnItsBackgrounds)
{
    using Roles = UiTheme::Roles;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const Roles r = dark ? UiTheme::darkRoles() : UiTheme::lightRoles();
        // The error colour is the brand in the light theme, the accent in the dark one.
        const QColor error = dark ? r.accent : r.brand;
        const struct {
            const char *name;
            QColor color;
        } texts[] = {
            {"text", r.text}, {"textSecondary", r.textSecondary}, {"brandText", r.accent}, {"error", error},
            {"successText", r.successText}, {"warningText", r.warningText}, {"authTitle", r.authTitle},
            {"authSub", r.authSub}, {"authSection", r.authSection}, {"authHint", r.authHint},
            {"authField", r.authField}, {"actionIcon", r.actionIcon},
        };
        for (const auto &t : texts) {
            // Each text colour must pass on both the page background and the surface, since either
            // may sit behind it.
            EXPECT_GE(contrast(t.color, r.background), 4.5) << t.name << " on the background";
            EXPECT_GE(contrast(t.color, r.surface), 4.5) << t.name << " on the surface";
        }
        EXPECT_GE(contrast(r.onBrand, r.brand), 4.5) << "text on the brand colour";
        EXPECT_GE(contrast(r.onAccent, r.accent), 4.5) << "text on the accent colour";
    }
}

TEST(DesktopAppearance, PortalColourSchemeValues)
{
    // 1 means dark and 2 light; 0 and any other value give nullopt.
    EXPECT_EQ(tovana::DesktopAppearance::darkFromColorScheme(1), true);
    EXPECT_EQ(tovana::DesktopAppearance::darkFromColorScheme(2), false);
    EXPECT_EQ(tovana::DesktopAppearance::darkFromColorScheme(0), std::nullopt);
    EXPECT_EQ(tovana::DesktopAppearance::darkFromColorScheme(7), std::nullopt);
}
