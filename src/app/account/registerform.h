/*
 * Declares the registration form for the view. It exposes its fields, switches and field errors as
 * Qt properties that all share the one NOTIFY signal `changed`. The error properties have no
 * setter, so only the form itself writes them. Both password fields start hidden and the terms
 * start unaccepted, so a fresh form cannot register until the user ticks the terms. The view calls
 * registerAccount, while _register is public so C++ callers can await one attempt to its end. The
 * optional WebModel lets a caller pin the panel; left empty, the configured panel is used.
 */
#pragma once

#include "account/authform.h"
#include "account/webmodel.h"

#include <QString>

#include <QCoroTask>

#include <optional>

namespace tovana {

// The registration form over the sign-in screen. It only talks to the panel:
// it neither signs in nor fills the sign-in fields. After a successful
// registration it asks to be closed (closeRequested).
class RegisterForm : public AuthForm {
    Q_OBJECT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY changed)
    Q_PROPERTY(QString inviteCode READ inviteCode WRITE setInviteCode NOTIFY changed)
    Q_PROPERTY(bool passwordHidden READ passwordHidden WRITE setPasswordHidden NOTIFY changed)
    Q_PROPERTY(bool confirmHidden READ confirmHidden WRITE setConfirmHidden NOTIFY changed)
    Q_PROPERTY(bool termsAccepted READ termsAccepted WRITE setTermsAccepted NOTIFY changed)
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
    Q_PROPERTY(QString confirmError READ confirmError NOTIFY changed)

public:
    // An empty `web` means the configured panel is looked up at each attempt.
    explicit RegisterForm(QObject *parent = nullptr, std::optional<WebModel> web = std::nullopt);

    QString email() const { return _email; }
    QString password() const { return _password; }
    QString confirmPassword() const { return _confirm; }
    QString inviteCode() const { return _invite; }
    bool passwordHidden() const { return _passwordHidden; }
    bool confirmHidden() const { return _confirmHidden; }
    bool termsAccepted() const { return _termsAccepted; }
    QString emailError() const { return _emailError; }
    QString passwordError() const { return _passwordError; }
    QString confirmError() const { return _confirmError; }

    // Typing clears the field's error (the invitation has none).
    void setEmail(const QString &text);
    void setPassword(const QString &text);
    void setConfirmPassword(const QString &text);
    void setInviteCode(const QString &text);
    void setPasswordHidden(bool hidden);
    void setConfirmHidden(bool hidden);
    void setTermsAccepted(bool accepted);

    // The main button; ignored while busy.
    Q_INVOKABLE void registerAccount();
    // The awaitable form of registerAccount, with the same guards; it completes after the panel
    // answers and finishRequest has run.
    QCoro::Task<void> _register();

private:
    // The pinned panel, if any; read at each request through value_or.
    std::optional<WebModel> _web;
    QString _email;
    QString _password;
    QString _confirm;
    QString _invite;
    // True means the text is masked; both password fields start masked.
    bool _passwordHidden = true;
    bool _confirmHidden = true;
    // Starts false, so _register stops with a toast until the user accepts the terms.
    bool _termsAccepted = false;
    QString _emailError;
    QString _passwordError;
    QString _confirmError;
};

}
