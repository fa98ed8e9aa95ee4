/*
 * Performs the start screen's delayed navigation. start and run share m_started, so whichever is
 * called first starts the only pause and later calls return at once. After the pause, navigate
 * reads the signed-in and onboarded flags and picks a target with decide. It then replaces the
 * screens on the given navigator or the application's.
 */
#include "frame/startscreenmodel.h"

#include "frame/application.h"
#include "frame/frametimings.h"
#include "frame/navigator.h"
#include "frame/navigatorutil.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/settings.h"

#include <QPointer>
#include <QTimer>

#include <QCoroTimer>

namespace tovana {

StartScreenModel::StartScreenModel(QObject *parent)
    : QObject(parent)
{
}

// Being signed in wins over onboarding: for example, (true, false) still gives Dashboard.
StartScreenModel::Target StartScreenModel::decide(bool signedIn, bool onboarded)
{
    if (signedIn)
        return Target::Dashboard;
    if (onboarded)
        return Target::Login;
    return Target::LanguageChoice;
}

void StartScreenModel::start()
{
    if (m_started)
        return;
    m_started = true;
    emit startedChanged();
    // The pause is a timer of the model's own: when the screen goes away
    // first, the pause goes with it and nothing is left waiting behind.
    QTimer::singleShot(FrameTimings::current().startScreenDelay, this, [this] { navigate(); });
}

QCoro::Task<void> StartScreenModel::run()
{
    if (m_started)
        co_return;
    m_started = true;
    emit startedChanged();

    // The sleep is not tied to the object, so a guard is needed to skip navigate when the model
    // was destroyed meanwhile.
    QPointer<StartScreenModel> self(this);
    co_await QCoro::sleepFor(FrameTimings::current().startScreenDelay);
    if (self)
        self->navigate();
}

void StartScreenModel::navigate()
{
    // Replacing screens can destroy the screen that owns this model, so self is checked again
    // before navigated is emitted.
    QPointer<StartScreenModel> self(this);
    const bool onboarded = CacheUtil::getBool(QString::fromLatin1(Keys::ONBOARDED), false);
    const Target target = decide(WebHelper::getLogin(), onboarded);
    Navigator *navigator = m_navigator ? m_navigator : Application::navigator();
    switch (target) {
    case Target::Dashboard:
        NavigatorUtil::goDashboardPage(navigator);
        break;
    case Target::Login:
        NavigatorUtil::goLoginPage(navigator);
        break;
    case Target::LanguageChoice:
        // With no navigator, the language choice is skipped but navigated is still emitted.
        if (navigator)
            navigator->replace(RoutePage::direct(QStringLiteral("LanguageSelectPage")));
        break;
    }
    if (self)
        emit navigated(target);
}

}
