#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <QtQml/qqml.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace tovana {

class AppModel;
class UiTheme;

// One text style: a font at its nominal pixel size, its colour in the
// current theme and a proportional line height.
class TextStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Text styles come from V6Type and AuthType")
    Q_PROPERTY(QFont font READ font CONSTANT)
    Q_PROPERTY(QColor color READ color NOTIFY colorChanged)
    Q_PROPERTY(qreal lineHeight READ lineHeight CONSTANT)

public:
    using ColorSource = std::function<QColor()>;

    TextStyle(QFont font, ColorSource color, qreal lineHeight, QObject *parent);

    QFont font() const { return m_font; }
    QColor color() const { return m_color(); }
    qreal lineHeight() const { return m_lineHeight; }

signals:
    void colorChanged();

private:
    QFont m_font;
    ColorSource m_color;
    qreal m_lineHeight;
};

// A drop shadow drawn as a few soft rings around a rounded box (it renders
// the same with every scene-graph backend).
class ShadowStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Shadows come from V6Shadow")
    Q_PROPERTY(QColor color READ color NOTIFY colorChanged)
    Q_PROPERTY(qreal blur READ blur CONSTANT)
    Q_PROPERTY(qreal offsetY READ offsetY CONSTANT)

public:
    ShadowStyle(std::function<QColor()> color, qreal blur, qreal offsetY, QObject *parent);

    QColor color() const { return m_color(); }
    qreal blur() const { return m_blur; }
    qreal offsetY() const { return m_offsetY; }

signals:
    void colorChanged();

private:
    std::function<QColor()> m_color;
    qreal m_blur;
    qreal m_offsetY;
};

// The text styles of the product's screens (`V6Type`).
class V6Type : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(tovana::TextStyle *title MEMBER m_title CONSTANT)
    Q_PROPERTY(tovana::TextStyle *cardTitle MEMBER m_cardTitle CONSTANT)
    Q_PROPERTY(tovana::TextStyle *h2 MEMBER m_h2 CONSTANT)
    Q_PROPERTY(tovana::TextStyle *body MEMBER m_body CONSTANT)
    Q_PROPERTY(tovana::TextStyle *bodyStrong MEMBER m_bodyStrong CONSTANT)
    Q_PROPERTY(tovana::TextStyle *action MEMBER m_action CONSTANT)
    Q_PROPERTY(tovana::TextStyle *sub MEMBER m_sub CONSTANT)
    Q_PROPERTY(tovana::TextStyle *section MEMBER m_section CONSTANT)
    Q_PROPERTY(tovana::TextStyle *statLabel MEMBER m_statLabel CONSTANT)
    Q_PROPERTY(tovana::TextStyle *statValue MEMBER m_statValue CONSTANT)
    Q_PROPERTY(tovana::TextStyle *ping MEMBER m_ping CONSTANT)
    // The large and small title styles of a plain title bar (the web page screen).
    Q_PROPERTY(tovana::TextStyle *titleLarge MEMBER m_titleLarge CONSTANT)
    Q_PROPERTY(tovana::TextStyle *titleSmall MEMBER m_titleSmall CONSTANT)
    // A small footer line (13, weight 600, secondary text).
    Q_PROPERTY(tovana::TextStyle *footnote MEMBER m_footnote CONSTANT)
    // One line of the log screen (monospace 12, primary text).
    Q_PROPERTY(tovana::TextStyle *log MEMBER m_log CONSTANT)

public:
    explicit V6Type(UiTheme *theme);
    static V6Type *create(QQmlEngine *, QJSEngine *);

private:
    TextStyle *m_title, *m_cardTitle, *m_h2, *m_body, *m_bodyStrong, *m_action, *m_sub, *m_section,
        *m_statLabel, *m_statValue, *m_ping, *m_titleLarge, *m_titleSmall, *m_footnote, *m_log;
};

// The text styles of the sign-in family of screens (`AuthType`).
class AuthType : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(tovana::TextStyle *h1 MEMBER m_h1 CONSTANT)
    Q_PROPERTY(tovana::TextStyle *h2 MEMBER m_h2 CONSTANT)
    Q_PROPERTY(tovana::TextStyle *sub MEMBER m_sub CONSTANT)
    Q_PROPERTY(tovana::TextStyle *link MEMBER m_link CONSTANT)
    Q_PROPERTY(tovana::TextStyle *section MEMBER m_section CONSTANT)
    Q_PROPERTY(tovana::TextStyle *serverName MEMBER m_serverName CONSTANT)
    Q_PROPERTY(tovana::TextStyle *fieldHint MEMBER m_fieldHint CONSTANT)
    Q_PROPERTY(tovana::TextStyle *fieldText MEMBER m_fieldText CONSTANT)
    Q_PROPERTY(QColor actionIcon READ actionIcon NOTIFY colorsChanged)

public:
    explicit AuthType(UiTheme *theme);
    static AuthType *create(QQmlEngine *, QJSEngine *);

    QColor actionIcon() const;

signals:
    void colorsChanged();

private:
    UiTheme *m_theme;
    TextStyle *m_h1, *m_h2, *m_sub, *m_link, *m_section, *m_serverName, *m_fieldHint, *m_fieldText;
};

// The two shadows (`V6Shadow`): `card` and the larger, softer `soft`.
class V6Shadow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(tovana::ShadowStyle *card MEMBER m_card CONSTANT)
    Q_PROPERTY(tovana::ShadowStyle *soft MEMBER m_soft CONSTANT)

public:
    explicit V6Shadow(UiTheme *theme);
    static V6Shadow *create(QQmlEngine *, QJSEngine *);

private:
    ShadowStyle *m_card, *m_soft;
};

// Named animation durations in milliseconds; screens never write their own.
class Motion : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int themeChange MEMBER themeChange CONSTANT)
    Q_PROPERTY(int toggle MEMBER toggle CONSTANT)
    Q_PROPERTY(int selection MEMBER selection CONSTANT)
    Q_PROPERTY(int rowFade MEMBER rowFade CONSTANT)
    Q_PROPERTY(int press MEMBER press CONSTANT)
    Q_PROPERTY(int toastFade MEMBER toastFade CONSTANT)
    Q_PROPERTY(int modal MEMBER modal CONSTANT)
    Q_PROPERTY(int sheet MEMBER sheet CONSTANT)
    Q_PROPERTY(int page MEMBER page CONSTANT)
    Q_PROPERTY(int spin MEMBER spin CONSTANT)
    Q_PROPERTY(int pulse MEMBER pulse CONSTANT)
    Q_PROPERTY(int busyPulse MEMBER busyPulse CONSTANT)

public:
    using QObject::QObject;

    int themeChange = 200;  // light and dark cross-fade
    int toggle = 260;       // connection switch knob and track
    int selection = 160;    // selected card or segment highlight
    int rowFade = 180;      // a settings row appearing or leaving
    int press = 90;         // press highlight of cards and buttons
    int toastFade = 150;    // toast in and out
    int modal = 220;        // modal form fade and slide
    int sheet = 250;        // bottom sheet slide
    int page = 220;         // screen push and pop
    int spin = 900;         // one turn of a progress arc
    int pulse = 1600;       // dot and fading ring of a live indicator
    int busyPulse = 700;    // loading shimmer of a busy button
};

// The palette of the current theme, as QML singleton `Theme`. A change
// between light and dark cross-fades every colour over Motion.themeChange.
class UiTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark NOTIFY darkChanged)
    // 0 in the light theme, 1 in the dark one, in between while changing.
    Q_PROPERTY(qreal darkness READ darkness NOTIFY colorsChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString monoFontFamily READ monoFontFamily CONSTANT)
    // Largest width of a screen's content column on a wide window.
    Q_PROPERTY(int contentMaxWidth READ contentMaxWidth CONSTANT)

    Q_PROPERTY(QColor brand READ brand NOTIFY colorsChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY colorsChanged)
    Q_PROPERTY(QColor error READ error NOTIFY colorsChanged)
    Q_PROPERTY(QColor success READ success NOTIFY colorsChanged)
    Q_PROPERTY(QColor warning READ warning NOTIFY colorsChanged)
    Q_PROPERTY(QColor background READ background NOTIFY colorsChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY colorsChanged)
    Q_PROPERTY(QColor text READ text NOTIFY colorsChanged)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY colorsChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY colorsChanged)
    Q_PROPERTY(QColor outlineFaint READ outlineFaint NOTIFY colorsChanged)
    Q_PROPERTY(QColor onBrand READ onBrand NOTIFY colorsChanged)
    Q_PROPERTY(QColor onAccent READ onAccent NOTIFY colorsChanged)
    // Brand in the light theme, accent in the dark one: links, outlined
    // badges, compact text buttons.
    Q_PROPERTY(QColor brandText READ brandText NOTIFY colorsChanged)
    // Background of a selected card: #FCEEF0, or brand at 10 % in the dark.
    Q_PROPERTY(QColor selectedTint READ selectedTint NOTIFY colorsChanged)
    // A faint brand fill (soft badge).
    Q_PROPERTY(QColor brandSoft READ brandSoft NOTIFY colorsChanged)
    // Switch track when off.
    Q_PROPERTY(QColor neutralTrack READ neutralTrack NOTIFY colorsChanged)
    // Plate behind the mark of a tile logo.
    Q_PROPERTY(QColor logoPlate READ logoPlate NOTIFY colorsChanged)
    // Dimming layer behind a modal form or sheet (35 %).
    Q_PROPERTY(QColor scrim READ scrim NOTIFY colorsChanged)
    // Overlay of a pressed card or button.
    Q_PROPERTY(QColor pressOverlay READ pressOverlay NOTIFY colorsChanged)
    // Dimming layer behind the support sheets (45 %).
    Q_PROPERTY(QColor scrimStrong READ scrimStrong NOTIFY colorsChanged)
    // A hairline under a list row: black at 8 %, white at 12 % in the dark.
    Q_PROPERTY(QColor divider READ divider NOTIFY colorsChanged)
    // Ring drawn around the item that has keyboard focus.
    Q_PROPERTY(QColor focusRing READ focusRing NOTIFY colorsChanged)
    // Success and warning as text colours: dark enough to read on the
    // background and the surface (success and warning mark icons, dots, bars).
    Q_PROPERTY(QColor successText READ successText NOTIFY colorsChanged)
    Q_PROPERTY(QColor warningText READ warningText NOTIFY colorsChanged)

public:
    // The palette roles, light or dark.
    struct Roles {
        QColor brand, accent, success, warning, background, surface, text, textSecondary, outline,
            outlineFaint, onBrand, onAccent, neutralTrack, selectedTint, brandSoft, logoPlate, scrim,
            pressOverlay, authTitle, authSub, authSection, authHint, authField, actionIcon, shadowCard,
            shadowSoft, scrimStrong, divider, successText, warningText;
    };

    explicit UiTheme(AppModel *appModel, QObject *parent = nullptr);
    ~UiTheme() override;

    // The theme of the running application (set while an application root exists).
    static UiTheme *instance();
    static UiTheme *create(QQmlEngine *, QJSEngine *);

    static Roles lightRoles();
    static Roles darkRoles();

    bool dark() const { return m_dark; }
    qreal darkness() const { return m_darkness; }
    QString fontFamily() const { return QStringLiteral("Be Vietnam Pro"); }
    QString monoFontFamily() const { return QStringLiteral("IBM Plex Mono"); }
    int contentMaxWidth() const { return 560; }

    // The role's colour at the current darkness.
    QColor role(QColor Roles::*member) const;

    QColor brand() const { return role(&Roles::brand); }
    QColor accent() const { return role(&Roles::accent); }
    QColor error() const { return m_dark ? accent() : brand(); }
    QColor success() const { return role(&Roles::success); }
    QColor warning() const { return role(&Roles::warning); }
    QColor background() const { return role(&Roles::background); }
    QColor surface() const { return role(&Roles::surface); }
    QColor text() const { return role(&Roles::text); }
    QColor textSecondary() const { return role(&Roles::textSecondary); }
    QColor outline() const { return role(&Roles::outline); }
    QColor outlineFaint() const { return role(&Roles::outlineFaint); }
    QColor onBrand() const { return role(&Roles::onBrand); }
    QColor onAccent() const { return role(&Roles::onAccent); }
    QColor brandText() const { return role(&Roles::accent); }
    QColor selectedTint() const { return role(&Roles::selectedTint); }
    QColor brandSoft() const { return role(&Roles::brandSoft); }
    QColor neutralTrack() const { return role(&Roles::neutralTrack); }
    QColor logoPlate() const { return role(&Roles::logoPlate); }
    QColor scrim() const { return role(&Roles::scrim); }
    QColor pressOverlay() const { return role(&Roles::pressOverlay); }
    QColor scrimStrong() const { return role(&Roles::scrimStrong); }
    QColor divider() const { return role(&Roles::divider); }
    QColor successText() const { return role(&Roles::successText); }
    QColor warningText() const { return role(&Roles::warningText); }
    QColor focusRing() const { return brandText(); }

    V6Type *v6Type() const { return m_v6Type; }
    AuthType *authType() const { return m_authType; }
    V6Shadow *v6Shadow() const { return m_v6Shadow; }
    Motion *motion() const { return m_motion; }

    // A font of the text face (or the mono face) at a nominal pixel size.
    QFont textFont(int pixelSize, int weight, qreal letterSpacing = 0) const;
    QFont monoFont(int pixelSize, int weight) const;

signals:
    void darkChanged();
    void colorsChanged();

private:
    void follow();
    void setDarkness(qreal value);

    QPointer<AppModel> m_appModel;
    Roles m_light;
    Roles m_darkRoles;
    bool m_dark = false;
    qreal m_darkness = 0;
    QVariantAnimation m_fade;
    Motion *m_motion;
    V6Type *m_v6Type;
    AuthType *m_authType;
    V6Shadow *m_v6Shadow;
};

}
