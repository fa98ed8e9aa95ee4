#pragma once

#include "account/authform.h"
#include "account/webmodel.h"

#include <QString>

#include <QCoroTask>

namespace tovana {

// The sign-in screen's state. It starts with the stored e-mail and password;
// a press of the main button (or "done" in the password field) runs submit():
// validation, the stored credentials, the panel's login, then the
// subscription, and the home screen once that is done.
class SignInForm : public AuthForm {
    Q_OBJECT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(bool passwordHidden READ passwordHidden WRITE setPasswordHidden NOTIFY changed)
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
    // The line under the fields: empty, or a success (green) or failure (red) text.
    Q_PROPERTY(QString resultText READ resultText NOTIFY changed)
    Q_PROPERTY(bool resultSuccess READ resultSuccess NOTIFY changed)

public:
    // `web` empty: the configured panel at each attempt.
    explicit SignInForm(QObject *parent = nullptr, std::optional<WebModel> web = std::nullopt);

    QString email() const { return _email; }
    QString password() const { return _pass; }
    bool passwordHidden() const { return _passwordHidden; }
    QString emailError() const { return _emailError; }
    QString passwordError() const { return _passwordError; }
    QString resultText() const { return _resultText; }
    bool resultSuccess() const { return _resultSuccess; }

    // Typing clears the field's error and the result line.
    void setEmail(const QString &email);
    void setPassword(const QString &password);
    void setPasswordHidden(bool hidden);
    Q_INVOKABLE void togglePasswordHidden() { setPasswordHidden(!_passwordHidden); }

    // Starts a sign-in with the texts in the fields; ignored while busy.
    Q_INVOKABLE void submit();
    // The same, completing when the attempt (with its subscription fetch) is over.
    QCoro::Task<void> submitTask();

private:
    QCoro::Task<void> run(QString email, QString pass);
    void setResult(const QString &text, bool success);

    std::optional<WebModel> _web;
    QString _email;
    QString _pass;
    bool _passwordHidden = true;
    QString _emailError;
    QString _passwordError;
    QString _resultText;
    bool _resultSuccess = false;
};

}
