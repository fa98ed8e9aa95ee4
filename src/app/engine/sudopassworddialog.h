#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>

namespace tovana {

// State and logic of the administrator password dialog; the screen binds its
// field, error line and buttons to this object and closes when finished()
// is emitted. The typed text is only handed to the check; it is never logged,
// and it is cleared when the dialog finishes (a finished dialog takes no more).
class SudoPasswordDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString hint READ hint CONSTANT)
    Q_PROPERTY(QString note READ note CONSTANT)
    Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
    Q_PROPERTY(QString acceptLabel READ acceptLabel CONSTANT)

public:
    // Checks a password; true when it passed and was kept.
    using Check = std::function<QCoro::Task<bool>(QString password)>;

    explicit SudoPasswordDialog(Check check, QObject *parent = nullptr);

    QString text() const { return m_text; }
    bool checking() const { return m_checking; }
    QString errorText() const { return m_errorText; }
    bool isFinished() const { return m_finished; }

    static QString title();
    static QString message();
    static QString hint();
    static QString note();
    static QString cancelLabel();
    static QString acceptLabel();
    static QString wrongPasswordText();

    // Typing: keeps the text and removes a shown error; ignored once finished.
    Q_INVOKABLE void setText(const QString &text);
    // "Cho phép" or Enter: nothing while checking or while the text is empty.
    Q_INVOKABLE void accept();
    // "Huỷ".
    Q_INVOKABLE void cancel();

    // The accept step itself, awaitable (accept() starts it and returns).
    QCoro::Task<void> acceptAsync();

signals:
    void textChanged();
    void checkingChanged();
    void errorTextChanged();
    // The dialog is to close with this answer. Emitted once, after the text was cleared.
    void finished(bool accepted);

private:
    void setChecking(bool on);
    void setErrorText(const QString &text);
    void finish(bool accepted);

    Check m_check;
    QString m_text;
    bool m_checking = false;
    QString m_errorText;
    bool m_finished = false;
};

}
