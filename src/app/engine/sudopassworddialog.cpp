/*
 * Holds the password dialog's text, checking flag and error line, and emits a change signal only
 * when a value really changes. acceptAsync() runs the injected check: success finishes with true,
 * and failure shows the wrong-password text. cancel() finishes with false unless a check is in
 * progress. finish() acts once, clearing the text before announcing the answer.
 */
#include "engine/sudopassworddialog.h"

#include <QCoreApplication>
#include <QPointer>

namespace tovana {

SudoPasswordDialog::SudoPasswordDialog(Check check, QObject *parent)
    : QObject(parent)
    , m_check(std::move(check))
{
}

QString SudoPasswordDialog::title()
{
    return QCoreApplication::translate("Tovana", "Yêu cầu quyền truy cập");
}

QString SudoPasswordDialog::message()
{
    return QCoreApplication::translate("Tovana", "Tovana cần quyền quản trị máy Mac để thiết lập mạng riêng ảo (VPN). "
                                                 "Vui lòng nhập mật khẩu đăng nhập Mac của bạn để tiếp tục.");
}

QString SudoPasswordDialog::hint()
{
    return QCoreApplication::translate("Tovana", "Mật khẩu máy Mac");
}

QString SudoPasswordDialog::note()
{
    return QCoreApplication::translate("Tovana", "Mật khẩu chỉ được dùng một lần để cấp quyền và tự động xoá khi bạn đóng ứng dụng.");
}

QString SudoPasswordDialog::cancelLabel()
{
    return QCoreApplication::translate("Tovana", "Huỷ");
}

QString SudoPasswordDialog::acceptLabel()
{
    return QCoreApplication::translate("Tovana", "Cho phép");
}

QString SudoPasswordDialog::wrongPasswordText()
{
    return QCoreApplication::translate("Tovana", "Mật khẩu không chính xác");
}

void SudoPasswordDialog::setText(const QString &text)
{
    // A closed dialog takes no more text.
    if (m_finished)
        return;
    if (text != m_text) {
        m_text = text;
        emit textChanged();
    }
    // Any edit clears a shown error, even one that leaves the text unchanged.
    setErrorText(QString());
}

void SudoPasswordDialog::accept()
{
    acceptAsync();
}

QCoro::Task<void> SudoPasswordDialog::acceptAsync()
{
    if (m_checking || m_finished || m_text.isEmpty())
        co_return;
    setChecking(true);
    setErrorText(QString());
    // The dialog can be deleted while the check is awaited; this guard turns that into an early
    // return instead of touching freed members.
    QPointer<SudoPasswordDialog> self(this);
    // Awaited as a statement of its own: GCC 12 loses the task of an await
    // inside a conditional expression, and with it the check's frame.
    bool passed = false;
    // Without a check, passed stays false and every accept ends in the wrong-password error.
    if (m_check) {
        // The text is copied before the await, so typing during the check does not change what is
        // checked.
        const QString typed = m_text;
        const bool ok = co_await m_check(typed);
        passed = ok;
    }
    if (!self)
        co_return;
    if (passed) {
        finish(true);
        co_return;
    }
    // Checking is reset only on failure; on success the dialog finishes with checking still true.
    setChecking(false);
    setErrorText(wrongPasswordText());
}

void SudoPasswordDialog::cancel()
{
    if (!m_checking)
        finish(false);
}

void SudoPasswordDialog::setChecking(bool on)
{
    if (on == m_checking)
        return;
    m_checking = on;
    emit checkingChanged();
}

void SudoPasswordDialog::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void SudoPasswordDialog::finish(bool accepted)
{
    if (m_finished)
        return;
    m_finished = true;
    // The typed text goes with the dialog: nothing that outlives it (a
    // binding, a late reader) finds the password here.
    if (!m_text.isEmpty()) {
        m_text.clear();
        emit textChanged();
    }
    emit finished(accepted);
}

}
