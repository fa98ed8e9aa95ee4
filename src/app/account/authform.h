#pragma once

#include "frame/toaster.h"

#include <QObject>
#include <QString>

namespace tovana {

// What the sign-in, registration and reset forms share: the busy flag of the
// main button, the toast, and whether the form is still shown. Once dispose()
// ran (the form was closed), the navigation took away the screen or modal
// item holding it (ScreenPresence: the form is a QObject descendant of its
// screen), or the object is gone, no running request changes the form or
// shows a toast any more.
class AuthForm : public QObject {
    Q_OBJECT
    // The main button shows its loading state and ignores presses.
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit AuthForm(QObject *parent = nullptr);

    bool busy() const { return _busy; }
    // Neither disposed nor under a screen that the navigation took away.
    bool isShown() const;

    // The form was closed: its timers stop and nothing changes it any more.
    Q_INVOKABLE virtual void dispose();

signals:
    // Any property of the form changed.
    void changed();
    // The form is done and asks its screen to close it.
    void closeRequested();

protected:
    void setBusy(bool busy);
    void toast(const QString &text, ToastType type) const;
    // Sets `field` to `value`, announcing a change; false when it was equal.
    bool assign(QString &field, const QString &value);
    bool assign(bool &field, bool value);
    bool assign(int &field, int value);
    // Typing into a field while the form is shown: takes the text and, when
    // it changed, clears the field's error.
    void editField(QString &field, const QString &text, QString &error);
    // A switch of the form (hidden password, accepted terms) while it is shown.
    void setSwitch(bool &field, bool value);
    // Finishes the main button's request once its answer came: the success
    // toast and a close request, or the failure toast; then the button is
    // released if the form is still shown. Nothing happens once it is closed.
    void finishRequest(bool ok, const QString &successText, const QString &failureText);

    // The checks of a form that sets a new password: empty text when valid.
    static QString checkEmail(const QString &email);
    static QString checkNewPassword(const QString &password);
    static QString checkConfirmPassword(const QString &confirm, const QString &password);

private:
    bool _busy = false;
    bool _disposed = false;
};

}
