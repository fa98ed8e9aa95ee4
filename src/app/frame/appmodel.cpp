/*
 * Application-wide settings model. The constructor reads the theme mode, language and two routing
 * flags from CacheUtil, and each setter writes its value back and calls notifyListeners. theme()
 * picks the light or dark Theme from the mode or, in System mode, from the injected probe or a
 * DesktopAppearance. The flag updates are coroutines: they show the new value at once and
 * reconcile it with what the store accepted once the writes are answered.
 */
#include "frame/appmodel.h"

#include "frame/desktopappearance.h"

#include "frame/framelog.h"
#include "frame/strings.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QRegularExpression>

namespace tovana {

namespace {

QString localeNameOf(const QLocale &locale)
{
    return QLocale::languageToCode(locale.language()) + QLatin1Char('_')
        + QLocale::territoryToCode(locale.territory());
}

}

AppModel::AppModel(QObject *parent, DarkAppearanceProbe probe)
    : BaseModel(parent)
    , m_probe(std::move(probe))
    , m_light(new Theme(false, Theme::lightRoles(), this))
    , m_dark(new Theme(true, Theme::darkRoles(), this))
{
    // A supplied probe replaces desktop watching entirely. Without one, desktop changes are
    // forwarded only in System mode, because fixed Light or Dark ignore the desktop.
    if (!m_probe) {
        m_appearance = new DesktopAppearance(this);
        connect(m_appearance, &DesktopAppearance::changed, this, [this] {
            if (m_themeMode == ThemeMode::System)
                notifyListeners();
        });
    }
    initialise();
}

AppModel::~AppModel() = default;

QList<QLocale> AppModel::supportedLocales()
{
    return {QLocale(QLocale::English, QLocale::UnitedStates),
            QLocale(QLocale::Vietnamese, QLocale::Vietnam),
            QLocale(QLocale::Chinese, QLocale::China)};
}

QString AppModel::themeModeName(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::Light:
        return QStringLiteral("light");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::System:
        break;
    }
    return QStringLiteral("system");
}

void AppModel::initialise()
{
    // An unknown stored theme name leaves the default System mode in place.
    if (const auto stored = CacheUtil::getString(QString::fromLatin1(Keys::KEY_THEME))) {
        for (ThemeMode mode : {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark}) {
            if (themeModeName(mode) == *stored) {
                m_themeMode = mode;
                break;
            }
        }
    }
    // Only the language code is stored, and it maps back to the first supported locale with that
    // language: "vi" restores vi_VN, and an unknown code leaves the locale unset.
    if (const auto stored = CacheUtil::getString(QString::fromLatin1(Keys::KEY_LOCALE))) {
        for (const QLocale &candidate : supportedLocales()) {
            if (QLocale::languageToCode(candidate.language()) == *stored) {
                m_locale = candidate;
                break;
            }
        }
    }
    m_primaryColor = Strings::colorDefault();
    // With nothing stored, optimized routing defaults to on and load balancing to off; value and
    // accepted start equal, so no write is pending.
    const bool optimize = CacheUtil::getBool(QString::fromLatin1(Keys::IS_OPTIMIZE_ROUTING), true);
    const bool balanced = CacheUtil::getBool(QString::fromLatin1(Keys::IS_LOAD_BALANCED), false);
    m_optimizeRouting.value = m_optimizeRouting.accepted = optimize;
    m_loadBalanced.value = m_loadBalanced.accepted = balanced;
    notifyListeners();
}

QLocale AppModel::effectiveLocale() const
{
    return m_locale.value_or(QLocale(QLocale::Vietnamese, QLocale::Vietnam));
}

QString AppModel::localeName() const
{
    return m_locale ? localeNameOf(*m_locale) : QString();
}

QString AppModel::effectiveLocaleName() const
{
    return localeNameOf(effectiveLocale());
}

QStringList AppModel::supportedLocaleNames() const
{
    QStringList names;
    for (const QLocale &locale : supportedLocales())
        names << localeNameOf(locale);
    return names;
}

void AppModel::setLocate(const QLocale &locale)
{
    // There is no check against supportedLocales() here, and only the language code is persisted,
    // so a later start restores the supported locale with that language, or none.
    m_locale = locale;
    CacheUtil::setString(QString::fromLatin1(Keys::KEY_LOCALE), QLocale::languageToCode(locale.language()));
    notifyListeners();
}

void AppModel::setLocate(const QString &codeOrName)
{
    // Everything before the first '-' or '_' is the code: "zh_CN" and "zh-CN" both give "zh", and
    // "vi" stays "vi".
    const QString code = codeOrName.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0);
    for (const QLocale &candidate : supportedLocales()) {
        if (QLocale::languageToCode(candidate.language()) == code) {
            setLocate(candidate);
            return;
        }
    }
    qCDebug(lcFrame) << "AppModel: ignored unsupported language" << codeOrName;
}

void AppModel::setThemeMode(ThemeMode mode)
{
    m_themeMode = mode;
    CacheUtil::setString(QString::fromLatin1(Keys::KEY_THEME), themeModeName(mode));
    notifyListeners();
}

bool AppModel::platformIsDark() const
{
    if (m_probe)
        return m_probe();
    return m_appearance && m_appearance->prefersDark();
}

bool AppModel::isDarkMode() const
{
    switch (m_themeMode) {
    case ThemeMode::Dark:
        return true;
    case ThemeMode::Light:
        return false;
    case ThemeMode::System:
        break;
    }
    return platformIsDark();
}

QCoro::Task<bool> AppModel::updateLoadBalanced(bool value)
{
    return updateFlag(&AppModel::m_loadBalanced, Keys::IS_LOAD_BALANCED, value);
}

QCoro::Task<bool> AppModel::updateOptimizeRouting(bool value)
{
    return updateFlag(&AppModel::m_optimizeRouting, Keys::IS_OPTIMIZE_ROUTING, value);
}

// The switch moves at once and stays where the user put it while any write
// for it is still pending. When the last pending write has been answered the
// switch shows what the store holds: the value of the newest write it took,
// or the value it held before when it took none. For one write at a time this
// is exactly "put the old value back when the store refuses".
QCoro::Task<bool> AppModel::updateFlag(Flag AppModel::*member, const char *key, bool value)
{
    QPointer<AppModel> self(this);
    Flag &flag = this->*member;
    // Each write takes a rising number, so a late answer from an older write cannot overwrite what
    // a newer accepted write set.
    const quint64 number = ++flag.latest;
    ++flag.pending;
    flag.value = value;
    notifyListeners();

    const bool ok = co_await CacheUtil::setBool(QString::fromLatin1(key), value);
    // The model can be destroyed during the await, and the QPointer check keeps the flag from
    // being touched through a dangling this.
    if (!self)
        co_return ok;

    --flag.pending;
    // Example: write 1 (true) and write 2 (false) overlap. If 2 is accepted first and 1 later,
    // acceptedAt is already 2, so accepted stays false.
    if (ok && number > flag.acceptedAt) {
        flag.accepted = value;
        flag.acceptedAt = number;
    }
    // The display is pulled back only when no write is pending, so a switch that is still being
    // toggled does not jump.
    if (flag.pending == 0 && (!ok || flag.value != flag.accepted)) {
        flag.value = flag.accepted;
        notifyListeners();
    }
    co_return ok;
}

}
