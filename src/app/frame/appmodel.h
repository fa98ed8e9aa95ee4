#pragma once

#include "frame/basemodel.h"
#include "frame/theme.h"

#include <QColor>
#include <QLocale>
#include <QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace tovana {

// The application-wide state: theme mode, language and the two connection
// flags. One instance lives for the whole run; it is read from the store when
// created and writes every change back.
class DesktopAppearance;

class AppModel : public BaseModel {
    Q_OBJECT
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QColor primaryColor READ primaryColor NOTIFY changed)
    // The chosen locale as "vi_VN", or empty when no language was chosen yet.
    Q_PROPERTY(QString locale READ localeName NOTIFY changed)
    // The locale the application runs in: the chosen one, else vi_VN.
    Q_PROPERTY(QString effectiveLocale READ effectiveLocaleName NOTIFY changed)
    Q_PROPERTY(ThemeMode themeMode READ themeMode WRITE setThemeMode NOTIFY changed)
    Q_PROPERTY(bool isOptimizeRouting READ isOptimizeRouting NOTIFY changed)
    Q_PROPERTY(bool isLoadBalanced READ isLoadBalanced NOTIFY changed)
    Q_PROPERTY(QStringList supportedLocales READ supportedLocaleNames CONSTANT)
    Q_PROPERTY(bool darkMode READ isDarkMode NOTIFY changed)
    Q_PROPERTY(tovana::Theme *theme READ theme NOTIFY changed)

public:
    enum class ThemeMode { System, Light, Dark };
    Q_ENUM(ThemeMode)

    // Reports whether the platform currently shows a dark appearance.
    using DarkAppearanceProbe = std::function<bool()>;

    // Reads the stored state; the store must be open.
    explicit AppModel(QObject *parent = nullptr, DarkAppearanceProbe probe = {});
    ~AppModel() override;

    static QList<QLocale> supportedLocales();
    static QString themeModeName(ThemeMode mode);

    QString appName() const { return m_appName; }
    QColor primaryColor() const { return m_primaryColor; }
    std::optional<QLocale> locale() const { return m_locale; }
    QLocale effectiveLocale() const;
    QString localeName() const;
    QString effectiveLocaleName() const;
    ThemeMode themeMode() const { return m_themeMode; }
    bool isOptimizeRouting() const { return m_optimizeRouting.value; }
    bool isLoadBalanced() const { return m_loadBalanced.value; }
    QStringList supportedLocaleNames() const;

    // Sets the language and stores its code; the write is not awaited.
    void setLocate(const QLocale &locale);
    // From a screen: a language code ("vi") or a locale name ("vi_VN").
    // A code that no supported locale has is ignored.
    Q_INVOKABLE void setLocate(const QString &codeOrName);
    // Sets the theme mode and stores its name; the write is not awaited.
    void setThemeMode(ThemeMode mode);

    bool isDarkMode() const;
    Theme *theme() const { return isDarkMode() ? m_dark : m_light; }
    Q_INVOKABLE tovana::Theme *lightTheme() const { return m_light; }
    Q_INVOKABLE tovana::Theme *darkTheme() const { return m_dark; }

    // Change a flag at once and persist it. The result says whether the store
    // took the write; when it did not, the flag returns to the stored value.
    QCoro::Task<bool> updateLoadBalanced(bool value);
    QCoro::Task<bool> updateOptimizeRouting(bool value);

private:
    // One persisted switch, with the bookkeeping for overlapping writes.
    struct Flag {
        bool value = false;      // what the switch shows
        bool accepted = false;   // what the store last took
        quint64 latest = 0;      // number of the newest write started
        quint64 acceptedAt = 0;  // number of the write that set `accepted`
        int pending = 0;         // writes still waiting for the store
    };

    void initialise();
    QCoro::Task<bool> updateFlag(Flag AppModel::*flag, const char *key, bool value);
    bool platformIsDark() const;

    QString m_appName = QStringLiteral("Tovana");
    QColor m_primaryColor;
    std::optional<QLocale> m_locale;
    ThemeMode m_themeMode = ThemeMode::System;
    Flag m_optimizeRouting;
    Flag m_loadBalanced;
    DarkAppearanceProbe m_probe;
    DesktopAppearance *m_appearance = nullptr;
    Theme *m_light;
    Theme *m_dark;
};

}
