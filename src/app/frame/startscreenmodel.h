#pragma once

#include <QObject>

#include <QCoroTask>

namespace tovana {

class Navigator;

// The start screen's decision: after a short pause, the home screen when the
// user is signed in, the sign-in screen when onboarding was passed, the
// language choice otherwise. Destroying the model (the screen went away)
// before the pause ends navigates nowhere.
class StartScreenModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool started READ started NOTIFY startedChanged)

public:
    enum class Target { Dashboard, Login, LanguageChoice };
    Q_ENUM(Target)

    explicit StartScreenModel(QObject *parent = nullptr);

    static Target decide(bool signedIn, bool onboarded);

    // The screen stack to navigate in; Application::navigator() when unset.
    void setNavigator(Navigator *navigator) { m_navigator = navigator; }
    bool started() const { return m_started; }

    // Called once the screen's first frame is on screen. Later calls do nothing.
    Q_INVOKABLE void start();
    // The same pause and decision, awaitable.
    QCoro::Task<void> run();

signals:
    void startedChanged();
    void navigated(tovana::StartScreenModel::Target target);

private:
    void navigate();

    Navigator *m_navigator = nullptr;
    bool m_started = false;
};

}
