#include "account/registerform.h"

#include "account/authrequest.h"

#include <QPointer>

namespace tovana {

namespace {
constexpr qsizetype kMinPasswordLength = 6;
}

RegisterForm::RegisterForm(QObject *parent, std::optional<WebModel> web)
    : AuthForm(parent)
    , _web(std::move(web))
{
}

void RegisterForm::setEmail(const QString &text)
{
    if (isShown() && assign(_email, text))
        assign(_emailError, QString());
}

void RegisterForm::setPassword(const QString &text)
{
    if (isShown() && assign(_password, text))
        assign(_passwordError, QString());
}

void RegisterForm::setConfirmPassword(const QString &text)
{
    if (isShown() && assign(_confirm, text))
        assign(_confirmError, QString());
}

void RegisterForm::setInviteCode(const QString &text)
{
    if (isShown())
        assign(_invite, text);
}

void RegisterForm::setPasswordHidden(bool hidden)
{
    if (isShown())
        assign(_passwordHidden, hidden);
}

void RegisterForm::setConfirmHidden(bool hidden)
{
    if (isShown())
        assign(_confirmHidden, hidden);
}

void RegisterForm::setTermsAccepted(bool accepted)
{
    if (isShown())
        assign(_termsAccepted, accepted);
}

void RegisterForm::registerAccount()
{
    _register();
}

QCoro::Task<void> RegisterForm::_register()
{
    if (!isShown() || busy())
        co_return;
    const QString email = _email.trimmed();
    const QString password = _password;
    const QString confirm = _confirm;
    const QString invite = _invite.trimmed();

    assign(_emailError, email.isEmpty() ? QStringLiteral("Vui lòng nhập email") : QString());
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

    if (!_termsAccepted) {
        toast(QStringLiteral("Bạn cần đồng ý điều khoản dịch vụ"), ToastType::err);
        co_return;
    }
    if (!_emailError.isEmpty() || !_passwordError.isEmpty() || !_confirmError.isEmpty())
        co_return;

    setBusy(true);
    QPointer<RegisterForm> self(this);
    nlohmann::ordered_json request = nlohmann::ordered_json::object();
    request["email"] = email.toStdString();
    request["password"] = password.toStdString();
    request["email_code"] = std::string();
    request["invite_code"] = invite.toStdString();
    request["recaptcha_data"] = std::string();
    const bool ok = co_await postAuthRequest(_web.value_or(WebModel::getWeb()),
                                             QStringLiteral("api/v3/passport/auth/register"), std::move(request));
    if (!self || !self->isShown())
        co_return;
    if (ok) {
        toast(QStringLiteral("Đăng ký thành công"), ToastType::success);
        emit closeRequested();
    } else {
        toast(QStringLiteral("Đăng ký thất bại"), ToastType::err);
    }
    if (self && self->isShown())
        setBusy(false);
}

}
