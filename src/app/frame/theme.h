/*
 * Exposes a fixed theme to QML as constant properties. The colour getters read the Roles copy
 * given at construction, and error and dialogBackground are derived from it. dark comes from the
 * flag, and the two font families are literals. No setter exists, so nothing can change after
 * construction, which is why no property has a notify signal.
 */
#pragma once

#include <QColor>
#include <QObject>

namespace tovana {

// The colour roles the screens use, for one of the two themes.
class Theme : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ dark CONSTANT)
    Q_PROPERTY(QColor brand READ brand CONSTANT)
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor success READ success CONSTANT)
    Q_PROPERTY(QColor warning READ warning CONSTANT)
    Q_PROPERTY(QColor background READ background CONSTANT)
    Q_PROPERTY(QColor surface READ surface CONSTANT)
    Q_PROPERTY(QColor dialogBackground READ dialogBackground CONSTANT)
    Q_PROPERTY(QColor text READ text CONSTANT)
    Q_PROPERTY(QColor textSecondary READ textSecondary CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QColor outlineFaint READ outlineFaint CONSTANT)
    Q_PROPERTY(QColor onBrand READ onBrand CONSTANT)
    Q_PROPERTY(QColor onAccent READ onAccent CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString monoFontFamily READ monoFontFamily CONSTANT)

public:
    // A plain value set copied into the Theme. There is no error or dialogBackground role: those
    // are computed from accent, brand and surface.
    struct Roles {
        QColor brand, accent, success, warning, background, surface, text, textSecondary,
            outline, outlineFaint, onBrand, onAccent;
    };

    // Nothing checks that roles match dark. error() picks between accent and brand from the flag
    // alone, so the caller must pair lightRoles with false and darkRoles with true.
    Theme(bool dark, const Roles &roles, QObject *parent = nullptr);

    // Each call builds a fresh value, so callers may adjust a copy before passing it in.
    static Roles lightRoles();
    static Roles darkRoles();

    bool dark() const { return m_dark; }
    QColor brand() const { return m_roles.brand; }
    QColor accent() const { return m_roles.accent; }
    // Errors use the brand colour in the light theme and the accent in the dark one.
    QColor error() const { return m_dark ? m_roles.accent : m_roles.brand; }
    QColor success() const { return m_roles.success; }
    QColor warning() const { return m_roles.warning; }
    QColor background() const { return m_roles.background; }
    QColor surface() const { return m_roles.surface; }
    // Dialogs sit on the card colour.
    QColor dialogBackground() const { return m_roles.surface; }
    QColor text() const { return m_roles.text; }
    QColor textSecondary() const { return m_roles.textSecondary; }
    QColor outline() const { return m_roles.outline; }
    QColor outlineFaint() const { return m_roles.outlineFaint; }
    QColor onBrand() const { return m_roles.onBrand; }
    QColor onAccent() const { return m_roles.onAccent; }
    // Only family names; loading the fonts is left to whoever renders them.
    QString fontFamily() const { return QStringLiteral("Be Vietnam Pro"); }
    QString monoFontFamily() const { return QStringLiteral("IBM Plex Mono"); }

private:
    // Read by the dark property and by error().
    bool m_dark;
    Roles m_roles;
};

}
