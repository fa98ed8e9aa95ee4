/*
 * Holds the registration form's fields, their error texts and the show/hide and terms switches,
 * and sends one registration request to the panel. The setters pass each edit through editField,
 * assign or setSwitch. registerAccount starts the _register coroutine, which checks all three
 * fields together and then requires the terms to be accepted. Only then does it mark the form
 * busy, await postAuthRequest and pass the outcome to finishRequest. A QPointer taken before the
 * await stops the coroutine if the form is deleted while the request is pending.
 */
#include "account/registerform.h"

#include "account/authrequest.h"

#include <QCoreApplication>
#include <QPointer>

namespace tovana {

// When `web` is empty, WebModel::getWeb is read again at each registration attempt rather than
// once here.
RegisterForm::RegisterForm(QObject *parent, std::optional<WebModel> web)
    : AuthForm(parent)
    , _web(std::move(web))
{
}

void RegisterForm::setEmail(const QString &text)
{
    editField(_email, text, _emailError);
}

void RegisterForm::setPassword(const QString &text)
{
    editField(_password, text, _passwordError);
}

void RegisterForm::setConfirmPassword(const QString &text)
{
    editField(_confirm, text, _confirmError);
}

void RegisterForm::setInviteCode(const QString &text)
{
    // Only taken while the form is shown. It uses plain assign because the invitation has no error
    // text to clear.
    if (isShown())
        assign(_invite, text);
}

void RegisterForm::setPasswordHidden(bool hidden)
{
    setSwitch(_passwordHidden, hidden);
}

void RegisterForm::setConfirmHidden(bool hidden)
{
    setSwitch(_confirmHidden, hidden);
}

void RegisterForm::setTermsAccepted(bool accepted)
{
    setSwitch(_termsAccepted, accepted);
}

void RegisterForm::registerAccount()
{
    // The returned task is neither kept nor awaited here.
    _register();
}

QCoro::Task<void> RegisterForm::_register()
{
    // Refuses a second press while a request is pending, and any press once the form is no longer
    // shown.
    if (!isShown() || busy())
        co_return;
    // The e-mail and invitation are trimmed, but both passwords are used exactly as typed, so
    // spaces count toward them.
    const QString email = _email.trimmed();
    const QString password = _password;
    const QString confirm = _confirm;
    const QString invite = _invite.trimmed();

    // All three checks run before the terms check, so every bad field shows its error even when
    // missing terms stop the submit.
    assign(_emailError, checkEmail(email));
    assign(_passwordError, checkNewPassword(password));
    assign(_confirmError, checkConfirmPassword(confirm, password));

    // Unaccepted terms only raise a toast, and the field errors set above stay visible.
    if (!_termsAccepted) {
        toast(QCoreApplication::translate("Tovana", "Bạn cần đồng ý điều khoản dịch vụ"), ToastType::err);
        co_return;
    }
    if (!_emailError.isEmpty() || !_passwordError.isEmpty() || !_confirmError.isEmpty())
        co_return;

    setBusy(true);
    // Turns null if the form is deleted during the await below, which the check after the await
    // relies on.
    QPointer<RegisterForm> self(this);
    nlohmann::ordered_json request = nlohmann::ordered_json::object();
    request["email"] = email.toStdString();
    request["password"] = password.toStdString();
    // The e-mail code and recaptcha fields are still sent, as empty strings; ordered_json keeps
    // the keys in this insertion order.
    request["email_code"] = std::string();
    request["invite_code"] = invite.toStdString();
    request["recaptcha_data"] = std::string();
    const bool ok = co_await postAuthRequest(_web.value_or(WebModel::getWeb()),
                                             QStringLiteral("api/v3/passport/auth/register"), std::move(request));
    // Only the form's existence is checked here, not whether it is still shown.
    if (!self)
        co_return;
    finishRequest(ok, QCoreApplication::translate("Tovana", "Đăng ký thành công"),
                  QCoreApplication::translate("Tovana", "Đăng ký thất bại"));
}

}
