#include "account/resetpasswordform.h"

#include "account/accounttimings.h"
#include "account/authrequest.h"

#include <QPointer>
#include <QTimer>

namespace tovana {

namespace {
constexpr qsizetype kMinPasswordLength = 6;
}

ResetPasswordForm::ResetPasswordForm(QObject *parent, std::optional<WebModel> web)
    : AuthForm(parent)
    , _web(std::move(web))
    , _cooldownTimer(new QTimer(this))
{
    connect(_cooldownTimer, &QTimer::timeout, this, &ResetPasswordForm::onCooldownTick);
}

ResetPasswordForm::~ResetPasswordForm() = default;

QString ResetPasswordForm::sendCodeLabel() const
{
    if (_cooldownSeconds > 0)
        return QStringLiteral("Gửi (%1s)").arg(_cooldownSeconds);
    return QStringLiteral("Gửi");
}

void ResetPasswordForm::setEmail(const QString &text)
{
    if (isShown() && assign(_email, text))
        assign(_emailError, QString());
}

void ResetPasswordForm::setCode(const QString &text)
{
    if (isShown() && assign(_code, text))
        assign(_codeError, QString());
}

void ResetPasswordForm::setPassword(const QString &text)
{
    if (isShown() && assign(_password, text))
        assign(_passwordError, QString());
}

void ResetPasswordForm::setConfirmPassword(const QString &text)
{
    if (isShown() && assign(_confirm, text))
        assign(_confirmError, QString());
}

void ResetPasswordForm::setPasswordHidden(bool hidden)
{
    if (isShown())
        assign(_passwordHidden, hidden);
}

void ResetPasswordForm::setConfirmHidden(bool hidden)
{
    if (isShown())
        assign(_confirmHidden, hidden);
}

void ResetPasswordForm::dispose()
{
    _cooldownTimer->stop();
    AuthForm::dispose();
}

void ResetPasswordForm::sendEmailCode()
{
    _sendEmailCode();
}

QCoro::Task<void> ResetPasswordForm::_sendEmailCode()
{
    if (!isShown() || !canSendCode())
        co_return;
    assign(_emailError, QString());
    assign(_codeError, QString());
    assign(_passwordError, QString());
    assign(_confirmError, QString());
    const QString email = _email.trimmed();
    if (email.isEmpty()) {
        assign(_emailError, QStringLiteral("Vui lòng nhập email"));
        co_return;
    }

    assign(_sendingCode, true);
    QPointer<ResetPasswordForm> self(this);
    nlohmann::ordered_json request = nlohmann::ordered_json::object();
    request["email"] = email.toStdString();
    request["recaptcha_data"] = std::string();
    const bool ok = co_await postAuthRequest(_web.value_or(WebModel::getWeb()),
                                             QStringLiteral("api/v3/passport/comm/sendEmailVerify"), std::move(request));
    if (!self || !self->isShown())
        co_return;
    if (ok) {
        toast(QStringLiteral("Đã gửi mã xác minh"), ToastType::success);
        _startCooldown();
    } else {
        assign(_emailError, QStringLiteral("Gửi mã thất bại"));
        toast(QStringLiteral("Gửi mã thất bại"), ToastType::err);
    }
    assign(_sendingCode, false);
}

void ResetPasswordForm::_startCooldown()
{
    _cooldownTimer->stop();
    assign(_cooldownSeconds, AccountTimings::current().codeCooldownSeconds);
    _cooldownTimer->start(AccountTimings::current().codeCooldownTick);
}

void ResetPasswordForm::onCooldownTick()
{
    if (!isShown()) {
        _cooldownTimer->stop();
        return;
    }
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

    assign(_emailError, email.isEmpty() ? QStringLiteral("Vui lòng nhập email") : QString());
    assign(_codeError, code.isEmpty() ? QStringLiteral("Vui lòng nhập mã xác minh") : QString());
    QString passwordError;
    if (password.isEmpty())
        passwordError = QStringLiteral("Vui lòng nhập mật khẩu");
    else if (password.size() < kMinPasswordLength)
        passwordError = QStringLiteral("Mật khẩu tối thiểu 6 ký tự");
    assign(_passwordError, passwordError);
    QString confirmError;
    if (confirm.isEmpty())
        confirmError = QStringLiteral("Vui lòng xác nhận mật khẩu");
    else if (confirm != password)
        confirmError = QStringLiteral("Mật khẩu xác nhận không khớp");
    assign(_confirmError, confirmError);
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
    if (!self || !self->isShown())
        co_return;
    if (ok) {
        toast(QStringLiteral("Đổi mật khẩu thành công"), ToastType::success);
        emit closeRequested();
    } else {
        toast(QStringLiteral("Đổi mật khẩu thất bại"), ToastType::err);
    }
    if (self && self->isShown())
        setBusy(false);
}

}
