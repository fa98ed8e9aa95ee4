#include "account/authform.h"

#include "frame/application.h"

namespace tovana {

AuthForm::AuthForm(QObject *parent)
    : QObject(parent)
{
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

}
