#pragma once

// QML names of the sign-in family's form objects, which live in the account
// library. A screen declares its form inside itself, so that the form is a
// QObject descendant of the screen (or modal item) and finds it gone once the
// navigation takes it away.

#include "account/authform.h"
#include "account/registerform.h"
#include "account/resetpasswordform.h"
#include "account/signinform.h"

#include <QtQml/qqml.h>

namespace tovana {

struct AuthFormForeign {
    Q_GADGET
    QML_FOREIGN(tovana::AuthForm)
    QML_NAMED_ELEMENT(AuthForm)
    QML_UNCREATABLE("The base of SignInForm, RegisterForm and ResetPasswordForm")
};

struct SignInFormForeign {
    Q_GADGET
    QML_FOREIGN(tovana::SignInForm)
    QML_NAMED_ELEMENT(SignInForm)
};

struct RegisterFormForeign {
    Q_GADGET
    QML_FOREIGN(tovana::RegisterForm)
    QML_NAMED_ELEMENT(RegisterForm)
};

struct ResetPasswordFormForeign {
    Q_GADGET
    QML_FOREIGN(tovana::ResetPasswordForm)
    QML_NAMED_ELEMENT(ResetPasswordForm)
};

}
