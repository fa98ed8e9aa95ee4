#pragma once

#include "account/authform.h"
#include "account/webmodel.h"

#include <QString>

#include <QCoroTask>

#include <optional>

class QTimer;

namespace tovana {

// The password reset form over the sign-in screen: a verification code sent
// to the e-mail (then a cooldown before the next one), and the new password.
// After a successful reset it asks to be closed (closeRequested).
class ResetPasswordForm : public AuthForm {
    Q_OBJECT
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
    Q_PROPERTY(QString confirmPassword READ confirmPassword WRITE setConfirmPassword NOTIFY changed)
    Q_PROPERTY(bool passwordHidden READ passwordHidden WRITE setPasswordHidden NOTIFY changed)
    Q_PROPERTY(bool confirmHidden READ confirmHidden WRITE setConfirmHidden NOTIFY changed)
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)
    Q_PROPERTY(QString codeError READ codeError NOTIFY changed)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
    Q_PROPERTY(QString confirmError READ confirmError NOTIFY changed)
    Q_PROPERTY(bool sendingCode READ sendingCode NOTIFY changed)
    // Seconds until another code may be asked for; 0 when it may.
    Q_PROPERTY(int cooldownSeconds READ cooldownSeconds NOTIFY changed)
    // The send-code button reacts: no code being sent and no cooldown.
    Q_PROPERTY(bool canSendCode READ canSendCode NOTIFY changed)
    // "Gửi", or "Gửi (Ns)" during the cooldown.
    Q_PROPERTY(QString sendCodeLabel READ sendCodeLabel NOTIFY changed)

public:
    explicit ResetPasswordForm(QObject *parent = nullptr, std::optional<WebModel> web = std::nullopt);
    ~ResetPasswordForm() override;

    QString email() const { return _email; }
    QString code() const { return _code; }
    QString password() const { return _password; }
    QString confirmPassword() const { return _confirm; }
    bool passwordHidden() const { return _passwordHidden; }
    bool confirmHidden() const { return _confirmHidden; }
    QString emailError() const { return _emailError; }
    QString codeError() const { return _codeError; }
    QString passwordError() const { return _passwordError; }
    QString confirmError() const { return _confirmError; }
    bool sendingCode() const { return _sendingCode; }
    int cooldownSeconds() const { return _cooldownSeconds; }
    bool canSendCode() const { return !_sendingCode && _cooldownSeconds == 0; }
    QString sendCodeLabel() const;

    // Typing clears the field's error.
    void setEmail(const QString &text);
    void setCode(const QString &text);
    void setPassword(const QString &text);
    void setConfirmPassword(const QString &text);
    void setPasswordHidden(bool hidden);
    void setConfirmHidden(bool hidden);

    // The send-code button; ignored unless canSendCode.
    Q_INVOKABLE void sendEmailCode();
    QCoro::Task<void> _sendEmailCode();
    // The main button; ignored while busy.
    Q_INVOKABLE void resetPassword();
    QCoro::Task<void> _resetPassword();

    void dispose() override;

private:
    void _startCooldown();
    void onCooldownTick();

    std::optional<WebModel> _web;
    QString _email;
    QString _code;
    QString _password;
    QString _confirm;
    bool _passwordHidden = true;
    bool _confirmHidden = true;
    QString _emailError;
    QString _codeError;
    QString _passwordError;
    QString _confirmError;
    bool _sendingCode = false;
    int _cooldownSeconds = 0;
    QTimer *_cooldownTimer = nullptr;
};

}
