/*
 * Holds the language screen's choice and finishes onboarding. LanguageChoice starts from the
 * AppModel's current locale name, accepts only the codes in optionList, and on confirm maps the
 * chosen code to a supported locale, sets it on the model and replaces the route with
 * WelcomeOnboardPage. OnboardingFlow stores ONBOARDED through an asynchronous store, then opens
 * sign-in. Both use the AppModel and Navigator set on them, or the application's own when none was
 * set.
 */
#include "ui/firstlaunch.h"

#include "frame/appmodel.h"
#include "frame/application.h"
#include "frame/framelog.h"
#include "frame/navigator.h"
#include "frame/navigatorutil.h"
#include "frame/routepage.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "ui/appcontext.h"

#include <QPointer>
#include <QVariantMap>

namespace tovana {

LanguageChoice::LanguageChoice(QObject *parent)
    : QObject(parent)
{
    const AppModel *model = appModel();
    // With no model, the empty name makes initialSelection fall back to "vi".
    m_selected = initialSelection(model ? model->localeName() : QString());
}

QList<LanguageChoice::Option> LanguageChoice::optionList()
{
    return {
        {"vi", QStringLiteral("Tiếng Việt"), tr("Vietnamese")},
        {"en", QStringLiteral("English"), tr("Tiếng Anh")},
        {"zh", QStringLiteral("中文"), tr("Tiếng Trung")},
    };
}

QString LanguageChoice::initialSelection(const QString &chosenLocaleName)
{
    // Keeps only the language part: "en_US" gives "en", "zh" stays "zh", and an empty name stays
    // empty, so the loop cannot match it and "vi" is returned.
    const QString code = chosenLocaleName.section(QLatin1Char('_'), 0, 0);
    for (const Option &option : optionList()) {
        if (!code.isEmpty() && code == QLatin1String(option.code))
            return code;
    }
    return QStringLiteral("vi");
}

QVariantList LanguageChoice::options() const
{
    QVariantList list;
    for (const Option &option : optionList()) {
        list << QVariantMap{{QStringLiteral("code"), QString::fromLatin1(option.code)},
                            {QStringLiteral("name"), option.name},
                            {QStringLiteral("secondLine"), option.secondLine}};
    }
    return list;
}

void LanguageChoice::select(const QString &code)
{
    // Reselecting the current code emits nothing, so bound QML does not react twice.
    if (code == m_selected)
        return;
    for (const Option &option : optionList()) {
        if (code == QLatin1String(option.code)) {
            m_selected = code;
            emit selectedChanged();
            return;
        }
    }
}

AppModel *LanguageChoice::appModel() const
{
    return AppContext::appModelOr(m_appModel);
}

void LanguageChoice::confirm()
{
    if (AppModel *model = appModel()) {
        // The first supported locale of the selected language; Vietnamese when none.
        QLocale chosen(QLocale::Vietnamese, QLocale::Vietnam);
        for (const QLocale &locale : AppModel::supportedLocales()) {
            // Compares the locale's ISO language code with the selected code; if no supported
            // locale has that language, Vietnamese (Vietnam) is kept.
            if (QLocale::languageToCode(locale.language()) == m_selected) {
                chosen = locale;
                break;
            }
        }
        // The locale is set only when a model exists; the navigation below happens either way.
        model->setLocate(chosen);
    }
    Navigator *navigator = m_navigator ? m_navigator : Application::navigator();
    if (navigator)
        navigator->replace(RoutePage::direct(QStringLiteral("WelcomeOnboardPage")));
}

OnboardingFlow::OnboardingFlow(QObject *parent)
    : QObject(parent)
{
}

void OnboardingFlow::finish()
{
    // The returned task is not kept; run() proceeds on its own and owns its frame.
    if (m_busy)
        return;
    run();
}

QCoro::Task<void> OnboardingFlow::run()
{
    // run() is public, so it repeats the guard for callers that skip finish().
    if (m_busy)
        co_return;
    // m_busy is never cleared, so busy stays true and every later call returns at once.
    m_busy = true;
    emit busyChanged();
    // Taken before the suspension: the object can be destroyed while the store is written.
    QPointer<OnboardingFlow> self(this);
    const bool stored = co_await CacheUtil::setBool(QString::fromLatin1(Keys::ONBOARDED), true);
    // A failed store is only logged; sign-in still opens, and onboarding may be shown again on a
    // later start.
    if (!stored)
        qCWarning(lcFrame) << "Onboarding: the store did not take ONBOARDED";
    // Stops before reading m_navigator if this object was destroyed during the await.
    if (!self)
        co_return;
    NavigatorUtil::goLoginPage(m_navigator ? m_navigator : Application::navigator());
}

}
