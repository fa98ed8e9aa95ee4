/*
 * Gives QML theme colours that fade between a light and a dark palette. UiTheme keeps both
 * palettes as Roles and a darkness value from 0 to 1; role() blends each colour by that value.
 * follow() animates darkness when the AppModel's dark mode flips, and every step emits
 * colorsChanged. V6Type, AuthType and V6Shadow are the theme's children; their style objects read
 * colours through role() when asked and re-signal on colorsChanged. Every QML singleton comes from
 * the UiTheme registered in its constructor, so that theme must exist before QML first asks for
 * one.
 */
#include "ui/uitheme.h"

#include "frame/appmodel.h"
#include "frame/framelog.h"
#include "frame/theme.h"

#include <QEasingCurve>
#include <QQmlEngine>

namespace tovana {

namespace {

UiTheme *g_instance = nullptr;

QColor mix(const QColor &a, const QColor &b, qreal t)
{
    // Values of t outside 0..1 return an end colour unchanged rather than extrapolating. Between
    // those ends each RGBA channel moves linearly: t = 0.5 between alphas 0.06 and 0.30 gives
    // 0.18.
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    // Both colours are converted to RGB first, so the float channels are blended in one colour
    // model.
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    return QColor::fromRgbF(x.redF() + (y.redF() - x.redF()) * t, x.greenF() + (y.greenF() - x.greenF()) * t,
                            x.blueF() + (y.blueF() - x.blueF()) * t, x.alphaF() + (y.alphaF() - x.alphaF()) * t);
}

QColor withAlpha(QColor color, qreal alpha)
{
    // The colour is taken by value, so the caller's colour stays as it was, and the alpha is set
    // rather than multiplied.
    color.setAlphaF(alpha);
    return color;
}

// Hands a singleton that belongs to the application to QML without giving it away.
template <typename T>
T *keepOwnership(T *object)
{
    // CppOwnership keeps the QML engine from deleting the theme's objects. A null object still
    // returns null, after the warning.
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    else
        qCWarning(lcFrame) << "A theme singleton was used before the application root exists";
    return object;
}

}

TextStyle::TextStyle(QFont font, ColorSource color, qreal lineHeight, QObject *parent)
    : QObject(parent)
    , m_font(std::move(font))
    , m_color(std::move(color))
    , m_lineHeight(lineHeight)
{
}

ShadowStyle::ShadowStyle(std::function<QColor()> color, qreal blur, qreal offsetY, QObject *parent)
    : QObject(parent)
    , m_color(std::move(color))
    , m_blur(blur)
    , m_offsetY(offsetY)
{
}

V6Type::V6Type(UiTheme *theme)
    : QObject(theme)
{
    // Each style gets a colour callback rather than a fixed colour. The callback captures the
    // theme and a pointer to a Roles member, so each read reflects the current darkness. Spacing 0
    // adds no letter spacing.
    auto style = [this, theme](int size, int weight, QColor UiTheme::Roles::*role, qreal spacing = 0,
                               qreal lineHeight = 1.0, bool mono = false) {
        QFont font = mono ? theme->monoFont(size, weight) : theme->textFont(size, weight, spacing);
        auto *textStyle = new TextStyle(font, [theme, role] { return theme->role(role); }, lineHeight, this);
        // TextStyle learns of theme changes only through this connection. Without it, QML bindings
        // on a style's colour would hold the old value while the fade runs.
        connect(theme, &UiTheme::colorsChanged, textStyle, &TextStyle::colorChanged);
        return textStyle;
    };
    using R = UiTheme::Roles;
    // The arguments are pixel size, weight, colour role, then optional letter spacing, line height
    // and mono. For example, m_section is 12 px, weight 700, secondary text, with 0.6 px absolute
    // spacing.
    m_title = style(20, 800, &R::text);
    m_cardTitle = style(17, 800, &R::text);
    m_h2 = style(24, 800, &R::text, 0, 1.1);
    m_body = style(15, 500, &R::text);
    m_bodyStrong = style(15, 700, &R::text);
    m_action = style(16, 800, &R::text);
    m_sub = style(13, 500, &R::textSecondary);
    m_section = style(12, 700, &R::textSecondary, 0.6);
    m_statLabel = style(11, 700, &R::textSecondary, 0.4);
    m_statValue = style(21, 700, &R::text, 0, 1.0, true);
    m_ping = style(13, 600, &R::textSecondary, 0, 1.0, true);
    m_titleLarge = style(22, 400, &R::text);
    m_titleSmall = style(14, 500, &R::text, 0, 1.2);
    m_footnote = style(13, 600, &R::textSecondary);
    m_log = style(12, 400, &R::text, 0, 1.0, true);
}

V6Type *V6Type::create(QQmlEngine *, QJSEngine *)
{
    // When no UiTheme exists yet, null goes through keepOwnership and is logged as a warning.
    return keepOwnership(UiTheme::instance() ? UiTheme::instance()->v6Type() : nullptr);
}

AuthType::AuthType(UiTheme *theme)
    : QObject(theme)
    , m_theme(theme)
{
    auto style = [this, theme](int size, int weight, QColor UiTheme::Roles::*role, qreal spacing = 0,
                               qreal lineHeight = 1.0) {
        auto *textStyle = new TextStyle(theme->textFont(size, weight, spacing),
                                        [theme, role] { return theme->role(role); }, lineHeight, this);
        connect(theme, &UiTheme::colorsChanged, textStyle, &TextStyle::colorChanged);
        return textStyle;
    };
    using R = UiTheme::Roles;
    m_h1 = style(26, 900, &R::authTitle, 0, 1.1);
    m_h2 = style(22, 900, &R::authTitle, 0, 1.1);
    m_sub = style(15, 500, &R::authSub, 0, 1.4);
    m_link = style(15, 700, &R::accent);
    m_section = style(13, 800, &R::authSection, 1.4);
    m_serverName = style(16, 800, &R::authTitle, 0, 1.2);
    m_fieldHint = style(16, 600, &R::authHint);
    m_fieldText = style(16, 600, &R::authField);
    // AuthType re-emits colorsChanged itself because actionIcon is a plain colour, not a TextStyle
    // with its own signal.
    connect(theme, &UiTheme::colorsChanged, this, &AuthType::colorsChanged);
}

AuthType *AuthType::create(QQmlEngine *, QJSEngine *)
{
    return keepOwnership(UiTheme::instance() ? UiTheme::instance()->authType() : nullptr);
}

QColor AuthType::actionIcon() const
{
    return m_theme->role(&UiTheme::Roles::actionIcon);
}

V6Shadow::V6Shadow(UiTheme *theme)
    : QObject(theme)
{
    // Blur and vertical offset are fixed per shadow (card 10 and 2, soft 22 and 8); only the
    // colour follows darkness.
    m_card = new ShadowStyle([theme] { return theme->role(&UiTheme::Roles::shadowCard); }, 10, 2, this);
    m_soft = new ShadowStyle([theme] { return theme->role(&UiTheme::Roles::shadowSoft); }, 22, 8, this);
    for (ShadowStyle *shadow : {m_card, m_soft})
        connect(theme, &UiTheme::colorsChanged, shadow, &ShadowStyle::colorChanged);
}

V6Shadow *V6Shadow::create(QQmlEngine *, QJSEngine *)
{
    return keepOwnership(UiTheme::instance() ? UiTheme::instance()->v6Shadow() : nullptr);
}

UiTheme::UiTheme(AppModel *appModel, QObject *parent)
    : QObject(parent)
    , m_appModel(appModel)
    , m_light(lightRoles())
    , m_darkRoles(darkRoles())
    , m_motion(new Motion(this))
{
    // The style holders are built after both palettes exist, and they take the theme as parent, so
    // they are destroyed with it.
    m_v6Type = new V6Type(this);
    m_authType = new AuthType(this);
    m_v6Shadow = new V6Shadow(this);
    m_fade.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setDarkness(value.toReal()); });
    // The starting darkness snaps to the current mode with no fade. Without an AppModel nothing is
    // connected, and follow() returns at once.
    if (m_appModel) {
        m_dark = m_appModel->isDarkMode();
        m_darkness = m_dark ? 1 : 0;
        connect(m_appModel, &AppModel::changed, this, &UiTheme::follow);
    }
    // The latest theme constructed becomes the instance. The destructor clears it only if it still
    // points here, so destroying an older theme leaves a newer one registered.
    g_instance = this;
}

UiTheme::~UiTheme()
{
    if (g_instance == this)
        g_instance = nullptr;
}

UiTheme *UiTheme::instance()
{
    return g_instance;
}

UiTheme *UiTheme::create(QQmlEngine *, QJSEngine *)
{
    return keepOwnership(g_instance);
}

void UiTheme::follow()
{
    if (!m_appModel)
        return;
    const bool dark = m_appModel->isDarkMode();
    // Repeated AppModel::changed signals with an unchanged mode do nothing.
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged();
    // Stopping and restarting from the current darkness lets a flip during a fade reverse
    // smoothly. Going dark, then switching back at 0.4, animates from 0.4 to 0.0 over the full
    // themeChange duration.
    m_fade.stop();
    m_fade.setStartValue(m_darkness);
    m_fade.setEndValue(dark ? 1.0 : 0.0);
    m_fade.setDuration(m_motion->themeChange);
    m_fade.start();
}

void UiTheme::setDarkness(qreal value)
{
    // An unchanged value emits nothing, so bindings are not re-evaluated for no change.
    if (qFuzzyCompare(value, m_darkness))
        return;
    m_darkness = value;
    emit colorsChanged();
}

QColor UiTheme::role(QColor Roles::*member) const
{
    // The member pointer picks the same field from both palettes. Darkness 0.25 gives a colour a
    // quarter of the way from light to dark.
    return mix(m_light.*member, m_darkRoles.*member, m_darkness);
}

QFont UiTheme::textFont(int pixelSize, int weight, qreal letterSpacing) const
{
    QFont font(fontFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    // A spacing of zero leaves the font's default spacing as it is.
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QFont UiTheme::monoFont(int pixelSize, int weight) const
{
    QFont font(monoFontFamily());
    // The style hint lets Qt pick a monospaced font when the family is not installed.
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    return font;
}

UiTheme::Roles UiTheme::lightRoles()
{
    // The colours shared with the rest of the program come from Theme's light palette; the others
    // are defined here. role() blends the same field of both palettes, so a field added to Roles
    // needs a value in lightRoles and in darkRoles.
    const Theme::Roles p = Theme::lightRoles();
    return Roles{
        .brand = p.brand,
        .accent = p.accent,
        .success = p.success,
        .warning = p.warning,
        .background = p.background,
        .surface = p.surface,
        .text = p.text,
        .textSecondary = p.textSecondary,
        .outline = p.outline,
        .outlineFaint = p.outlineFaint,
        .onBrand = p.onBrand,
        .onAccent = p.onAccent,
        .neutralTrack = QColor(0xD0, 0xD5, 0xDD),
        .selectedTint = QColor(0xFC, 0xEE, 0xF0),
        .brandSoft = withAlpha(p.brand, 0.10),
        .logoPlate = QColor(Qt::white),
        .scrim = withAlpha(QColor(Qt::black), 0.35),
        .pressOverlay = withAlpha(p.text, 0.06),
        .authTitle = p.text,
        .authSub = p.textSecondary,
        .authSection = p.textSecondary,
        .authHint = p.textSecondary,
        .authField = p.text,
        .actionIcon = p.textSecondary,
        .shadowCard = withAlpha(QColor(0x10, 0x18, 0x28), 0.06),
        .shadowSoft = withAlpha(QColor(0x10, 0x18, 0x28), 0.08),
        .scrimStrong = withAlpha(QColor(Qt::black), 0.45),
        .divider = withAlpha(QColor(Qt::black), 0.08),
        .successText = QColor(0x0E, 0x80, 0x4A),
        .warningText = QColor(0x9A, 0x62, 0x05),
    };
}

UiTheme::Roles UiTheme::darkRoles()
{
    const Theme::Roles p = Theme::darkRoles();
    // In the dark palette the auth texts use white at several alphas rather than Theme's text
    // colours, so their contrast differs from the light side.
    const QColor white(Qt::white);
    return Roles{
        .brand = p.brand,
        .accent = p.accent,
        .success = p.success,
        .warning = p.warning,
        .background = p.background,
        .surface = p.surface,
        .text = p.text,
        .textSecondary = p.textSecondary,
        .outline = p.outline,
        .outlineFaint = p.outlineFaint,
        .onBrand = p.onBrand,
        .onAccent = p.onAccent,
        .neutralTrack = QColor(0x34, 0x40, 0x54),
        .selectedTint = withAlpha(p.brand, 0.10),
        .brandSoft = withAlpha(p.brand, 0.16),
        .logoPlate = QColor(0x10, 0x18, 0x28),
        .scrim = withAlpha(QColor(Qt::black), 0.35),
        .pressOverlay = withAlpha(white, 0.06),
        .authTitle = white,
        .authSub = withAlpha(white, 0.65),
        .authSection = withAlpha(white, 0.50),
        .authHint = QColor(0x98, 0xA2, 0xB3),
        .authField = withAlpha(white, 0.92),
        .actionIcon = withAlpha(white, 0.85),
        .shadowCard = withAlpha(QColor(Qt::black), 0.30),
        .shadowSoft = withAlpha(QColor(Qt::black), 0.40),
        .scrimStrong = withAlpha(QColor(Qt::black), 0.45),
        .divider = withAlpha(white, 0.12),
        .successText = p.success,
        .warningText = QColor(0xC4, 0x82, 0x0E),
    };
}

}
