/*
 * Holds the sign-in form's state and runs a sign-in attempt. The constructor preloads the stored
 * credentials, or the configured demo ones when both are empty. run checks the input and stores
 * the typed credentials with the login flag off. It then posts to the login endpoint, caches the
 * session token and the login time, and finally fetches the subscription through
 * ApiHelper::getSubscribe. That fetch's completion callback sets the login flag and opens the
 * dashboard. A QPointer and a ScreenRef let each step after an await find out whether the form
 * still exists and is still shown.
 */
#include "account/signinform.h"

#include "account/accountlog.h"
#include "account/apihelper.h"
#include "account/httputils.h"
#include "account/panelanswers.h"
#include "frame/application.h"
#include "frame/navigatorutil.h"
#include "frame/s.h"
#include "links/errors.h"
#include "storage/appconfig.h"
#include "storage/cacheutil.h"
#include "storage/keys.h"
#include "storage/settings.h"
#include "storage/webhelper.h"

#include <QDateTime>
#include <QPointer>

namespace tovana {

namespace {
// Shortest password the panel accepts at sign-in, in UTF-16 code units.
constexpr qsizetype kMinPasswordLength = 8;
}

SignInForm::SignInForm(QObject *parent, std::optional<WebModel> web)
    : AuthForm(parent)
    , _web(std::move(web))
    , _email(WebHelper::getEmail())
    , _pass(WebHelper::getPassword())
{
    // A demo run names its account; what the user stored comes first.
    const AppConfig &config = AppConfig::instance();
    // The demo account is used only when both stored fields are empty; one stored field keeps the
    // other as stored.
    if (_email.isEmpty() && _pass.isEmpty() && !config.prefillEmail.isEmpty()) {
        _email = config.prefillEmail;
        _pass = config.prefillPassword;
    }
}

void SignInForm::setEmail(const QString &email)
{
    // Writing the same text again returns without clearing anything or emitting `changed`.
    if (!isShown() || _email == email)
        return;
    _email = email;
    _emailError.clear();
    _resultText.clear();
    emit changed();
}

void SignInForm::setPassword(const QString &password)
{
    if (!isShown() || _pass == password)
        return;
    _pass = password;
    _passwordError.clear();
    _resultText.clear();
    emit changed();
}

void SignInForm::setPasswordHidden(bool hidden)
{
    setSwitch(_passwordHidden, hidden);
}

// Always emits `changed`, even when the text and flag are unchanged.
void SignInForm::setResult(const QString &text, bool success)
{
    _resultText = text;
    _resultSuccess = success;
    emit changed();
}

void SignInForm::submit()
{
    submitTask();
}

QCoro::Task<void> SignInForm::submitTask()
{
    // run takes copies, so typing during an attempt does not change the credentials that attempt
    // uses.
    return run(_email, _pass);
}

QCoro::Task<void> SignInForm::run(QString email, QString pass)
{
    if (!isShown() || busy())
        co_return;
    const S s = S::of();
    // The checks stop at the first failure: empty e-mail, then empty password, then a short one.
    // For example, a 7-character password gives requiredPass. The e-mail is neither trimmed nor
    // format-checked.
    if (email.isEmpty()) {
        assign(_emailError, s.inputMail());
        co_return;
    }
    if (pass.isEmpty()) {
        assign(_passwordError, s.inputPass());
        co_return;
    }
    if (pass.size() < kMinPasswordLength) {
        assign(_passwordError, s.requiredPass());
        co_return;
    }
    setResult(QString(), false);
    setBusy(true);

    QPointer<SignInForm> self(this);
    // The panel is chosen once per attempt, so the login and the subscription fetch go to the same
    // panel.
    const WebModel web = _web.value_or(WebModel::getWeb());
    bool loggedIn = false;
    try {
        // The typed credentials are kept whatever the outcome.
        co_await WebHelper::setLogin(false);
        co_await WebHelper::setEmail(email);
        co_await WebHelper::setPassword(pass);

        nlohmann::ordered_json request = nlohmann::ordered_json::object();
        request["email"] = email.toStdString();
        request["password"] = pass.toStdString();
        HttpBody answer = co_await HttpUtils::instance().post(web.endpoint(QStringLiteral("api/v3/passport/auth/login")),
                                                              std::move(request));
        // An absent answer counts as a failure without an exception, so no panel detail is added
        // to the message.
        if (answer.isAbsent()) {
            if (self && self->isShown()) {
                self->setResult(s.loginFailed(), false);
                self->setBusy(false);
            }
            co_return;
        }
        const QString token = PanelAnswers::sessionTokenOf(answer);
        // The token is stored under Keys::AUTH_DATA before the login time is recorded.
        co_await CacheUtil::setString(QString::fromLatin1(Keys::AUTH_DATA), token);
        co_await Utils::setTimeLogin(QDateTime::currentMSecsSinceEpoch());
        loggedIn = true;
    } catch (const std::exception &e) {
        qCDebug(lcAccount).noquote() << "Login Error: " + QString::fromUtf8(e.what());
        if (self && self->isShown()) {
            // Only a failed request has a panel message of its own to add.
            const QString detail = dynamic_cast<const HttpError *>(&e) ? HttpUtils::instance().resultMess() : QString();
            self->setResult(s.loginFailed() + detail, false);
            self->setBusy(false);
        }
        co_return;
    }
    // loggedIn is set only when the try block reached its end.
    if (!loggedIn || !self || !self->isShown())
        co_return;
    setResult(s.loginSuccess(), true);
    setBusy(false);

    // Built without a StateModel; the lambdas below copy it so they can check the screen's
    // presence after the form is gone.
    const ScreenRef screen(this);
    auto showState = [screen](const SubscribeStatus &status) {
        // Reports with no state are ignored here rather than clearing anything.
        if (!status.state || !screen.isShown())
            return;
        if (Toaster *toaster = Application::toaster())
            toaster->showToast(*status.state);
    };
    auto onDone = [screen] {
        // The login flag is set even when the screen has gone; only the navigation needs the
        // screen to be shown.
        WebHelper::setLogin(true);
        if (screen.isShown())
            NavigatorUtil::goDashboardPage(Application::navigator());
    };
    // submitTask completes only after this fetch and its callbacks have run.
    co_await ApiHelper::getSubscribe(web, screen, s, showState, {}, onDone);
}

}
