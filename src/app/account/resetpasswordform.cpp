/*
 * Drives the password-reset form, which has three parts: the fields with their errors, a send-code
 * request followed by a cooldown, and the reset request itself. sendEmailCode clears every error,
 * posts the trimmed e-mail to the verification endpoint and, on success, starts a QTimer. Each
 * tick of that timer lowers _cooldownSeconds, and canSendCode and sendCodeLabel read that counter.
 * resetPassword checks the e-mail, the code and both passwords, then posts them and passes the
 * outcome to finishRequest. dispose stops the timer before the base cleanup, so no tick arrives
 * afterwards.
 */
#include "account/resetpasswordform.h"

#include "account/accounttimings.h"
#include "account/authrequest.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace tovana {

ResetPasswordForm::ResetPasswordForm(QObject *parent, std::optional<WebModel> web)
    : AuthForm(parent)
    , _web(std::move(web))
    , _cooldownTimer(new QTimer(this))
{
    // The timer is a child of the form, so it is deleted together with it.
    connect(_cooldownTimer, &QTimer::timeout, this, &ResetPasswordForm::onCooldownTick);
}

ResetPasswordForm::~ResetPasswordForm() = default;

QString ResetPasswordForm::sendCodeLabel() const
{
    // While counting down, the label carries the seconds left, for example 30 gives "Gửi (30s)".
    if (_cooldownSeconds > 0)
        return QCoreApplication::translate("Tovana", "Gửi (%1s)").arg(_cooldownSeconds);
    return QCoreApplication::translate("Tovana", "Gửi");
}

void ResetPasswordForm::setEmail(const QString &text)
{
    editField(_email, text, _emailError);
}

void ResetPasswordForm::setCode(const QString &text)
{
    editField(_code, text, _codeError);
}

void ResetPasswordForm::setPassword(const QString &text)
{
    editField(_password, text, _passwordError);
}

void ResetPasswordForm::setConfirmPassword(const QString &text)
{
    editField(_confirm, text, _confirmError);
}

void ResetPasswordForm::setPasswordHidden(bool hidden)
{
    setSwitch(_passwordHidden, hidden);
}

void ResetPasswordForm::setConfirmHidden(bool hidden)
{
    setSwitch(_confirmHidden, hidden);
}

void ResetPasswordForm::dispose()
{
    // Stops the countdown first, so onCooldownTick cannot fire on a disposed form.
    _cooldownTimer->stop();
    AuthForm::dispose();
}

void ResetPasswordForm::sendEmailCode()
{
    _sendEmailCode();
}

QCoro::Task<void> ResetPasswordForm::_sendEmailCode()
{
    // canSendCode rejects a press while a send is in flight or the cooldown is running.
    if (!isShown() || !canSendCode())
        co_return;
    // All four errors are cleared, so errors left by an earlier reset attempt disappear when a new
    // code is requested.
    assign(_emailError, QString());
    assign(_codeError, QString());
    assign(_passwordError, QString());
    assign(_confirmError, QString());
    const QString email = _email.trimmed();
    // Only emptiness is checked here; the full checkEmail runs at reset time.
    if (email.isEmpty()) {
        assign(_emailError, QCoreApplication::translate("Tovana", "Vui lòng nhập email"));
        co_return;
    }

    // Uses _sendingCode rather than busy, so the reset button stays usable while a code request is
    // pending.
    assign(_sendingCode, true);
    QPointer<ResetPasswordForm> self(this);
    nlohmann::ordered_json request = nlohmann::ordered_json::object();
    request["email"] = email.toStdString();
    request["recaptcha_data"] = std::string();
    const bool ok = co_await postAuthRequest(_web.value_or(WebModel::getWeb()),
                                             QStringLiteral("api/v3/passport/comm/sendEmailVerify"), std::move(request));
    // Unlike the reset request, this also requires the form to still be shown before the result is
    // applied.
    if (!self || !self->isShown())
        co_return;
    if (ok) {
        toast(QCoreApplication::translate("Tovana", "Đã gửi mã xác minh"), ToastType::success);
        // The cooldown starts only after a successful send, so after a failure the user can retry
        // at once.
        _startCooldown();
    } else {
        assign(_emailError, QCoreApplication::translate("Tovana", "Gửi mã thất bại"));
        toast(QCoreApplication::translate("Tovana", "Gửi mã thất bại"), ToastType::err);
    }
    assign(_sendingCode, false);
}

void ResetPasswordForm::_startCooldown()
{
    // Restarts the countdown from its full value even if one is already running.
    _cooldownTimer->stop();
    // Both the starting seconds and the tick interval come from AccountTimings::current() each
    // time a cooldown starts.
    assign(_cooldownSeconds, AccountTimings::current().codeCooldownSeconds);
    _cooldownTimer->start(AccountTimings::current().codeCooldownTick);
}

void ResetPasswordForm::onCooldownTick()
{
    // A hidden form stops the countdown and leaves the seconds where they were.
    if (!isShown()) {
        _cooldownTimer->stop();
        return;
    }
    // Starting from 3, the ticks give 2, then 1, then 0 with the timer stopped, so N ticks bring N
    // seconds to zero. The field is written directly and `changed` is emitted once per tick.
    if (_cooldownSeconds > 1) {
        --_cooldownSeconds;
    } else {
        _cooldownTimer->stop();
        _cooldownSeconds = 0;
    }
    emit changed();
}

void ResetPasswordForm::resetPassword()
{
    _resetPassword();
}

QCoro::Task<void> ResetPasswordForm::_resetPassword()
{
    if (!isShown() || busy())
        co_return;
    const QString email = _email.trimmed();
    const QString code = _code.trimmed();
    const QString password = _password;
    const QString confirm = _confirm;

    assign(_emailError, checkEmail(email));
    // The code is only required to be non-empty after trimming; its format is not checked.
    assign(_codeError, code.isEmpty() ? QCoreApplication::translate("Tovana", "Vui lòng nhập mã xác minh") : QString());
    assign(_passwordError, checkNewPassword(password));
    assign(_confirmError, checkConfirmPassword(confirm, password));
    // All four checks run before this early return, so each bad field shows its own error at once.
    if (!_emailError.isEmpty() || !_codeError.isEmpty() || !_passwordError.isEmpty() || !_confirmError.isEmpty())
        co_return;

    setBusy(true);
    QPointer<ResetPasswordForm> self(this);
    nlohmann::ordered_json request = nlohmann::ordered_json::object();
    request["email"] = email.toStdString();
    request["password"] = password.toStdString();
    request["email_code"] = code.toStdString();
    request["recaptcha_data"] = std::string();
    const bool ok = co_await postAuthRequest(_web.value_or(WebModel::getWeb()),
                                             QStringLiteral("api/v3/passport/auth/forget"), std::move(request));
    // Only existence is checked after the await, as in registration.
    if (!self)
        co_return;
    finishRequest(ok, QCoreApplication::translate("Tovana", "Đổi mật khẩu thành công"),
                  QCoreApplication::translate("Tovana", "Đổi mật khẩu thất bại"));
}

}
