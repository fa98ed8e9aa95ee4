/*
 * Base of the account forms: each property change goes through assign, which emits changed only
 * when the value differs, and each effect of a running request waits on isShown, false once
 * dispose ran or ScreenPresence no longer finds the form under a shown screen. finishRequest keeps
 * a QPointer because emitting closeRequested can end in the form being closed or deleted before it
 * releases the busy button.
 */
#include "account/authform.h"

#include "frame/application.h"
#include "frame/screenpresence.h"

#include <QCoreApplication>
#include <QPointer>

namespace tovana {

namespace {
// Shortest new password the registration and reset forms accept.
constexpr qsizetype kMinNewPasswordLength = 6;
}

AuthForm::AuthForm(QObject *parent)
    : QObject(parent)
{
}

bool AuthForm::isShown() const
{
    // _disposed is checked first, so a disposed form never asks ScreenPresence.
    return !_disposed && ScreenPresence::isShown(this);
}

void AuthForm::dispose()
{
    _disposed = true;
}

void AuthForm::setBusy(bool busy)
{
    assign(_busy, busy);
}

void AuthForm::toast(const QString &text, ToastType type) const
{
    if (!isShown())
        return;
    if (Toaster *toaster = Application::toaster())
        toaster->showToast(text, type);
}

bool AuthForm::assign(QString &field, const QString &value)
{
    if (field == value)
        return false;
    field = value;
    emit changed();
    return true;
}

bool AuthForm::assign(int &field, int value)
{
    if (field == value)
        return false;
    field = value;
    emit changed();
    return true;
}

bool AuthForm::assign(bool &field, bool value)
{
    if (field == value)
        return false;
    field = value;
    emit changed();
    return true;
}

// The error is cleared only when the text really changed, so sending the same text again keeps a
// shown error.
void AuthForm::editField(QString &field, const QString &text, QString &error)
{
    if (isShown() && assign(field, text))
        assign(error, QString());
}

void AuthForm::setSwitch(bool &field, bool value)
{
    if (isShown())
        assign(field, value);
}

void AuthForm::finishRequest(bool ok, const QString &successText, const QString &failureText)
{
    if (!isShown())
        return;
    // After closeRequested the form may be gone or disposed; the QPointer and the second isShown
    // check keep setBusy off such a form.
    QPointer<AuthForm> self(this);
    if (ok) {
        toast(successText, ToastType::success);
        emit closeRequested();
    } else {
        toast(failureText, ToastType::err);
    }
    if (self && self->isShown())
        setBusy(false);
}

QString AuthForm::checkEmail(const QString &email)
{
    if (email.isEmpty())
        return QCoreApplication::translate("Tovana", "Vui lòng nhập email");
    return QString();
}

QString AuthForm::checkNewPassword(const QString &password)
{
    if (password.isEmpty())
        return QCoreApplication::translate("Tovana", "Vui lòng nhập mật khẩu");
    // size counts UTF-16 code units, so a character outside the Basic Multilingual Plane counts
    // twice toward the six.
    if (password.size() < kMinNewPasswordLength)
        return QCoreApplication::translate("Tovana", "Mật khẩu tối thiểu 6 ký tự");
    return QString();
}

QString AuthForm::checkConfirmPassword(const QString &confirm, const QString &password)
{
    if (confirm.isEmpty())
        return QCoreApplication::translate("Tovana", "Vui lòng xác nhận mật khẩu");
    // Emptiness is reported before a mismatch, so an empty confirmation never says the passwords
    // differ.
    if (confirm != password)
        return QCoreApplication::translate("Tovana", "Mật khẩu xác nhận không khớp");
    return QString();
}

}
