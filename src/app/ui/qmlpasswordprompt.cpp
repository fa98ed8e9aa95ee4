/*
 * Connects MacosTunHelper's password questions to a QML host. ask() publishes a SudoPasswordDialog
 * as `dialog` and suspends as a coroutine on a TaskCompletion. That completion is marked either by
 * the dialog's finished signal or by dismissed, whichever is delivered first. The host registers
 * through attach(); its destruction, detach() or dismiss() ends an open question. current() finds
 * the instance only as a direct child of AppContext, so create() fails until that root exists.
 */
#include "ui/qmlpasswordprompt.h"

#include "engine/macostunhelper.h"
#include "engine/sudopassworddialog.h"
#include "engine/taskcompletion.h"
#include "frame/framelog.h"
#include "ui/appcontext.h"

#include <QQmlEngine>

#include <QCoroSignal>

#include <optional>

namespace tovana {

QmlPasswordPrompt::QmlPasswordPrompt(QObject *parent)
    : QObject(parent)
{
    MacosTunHelper::instance().setPasswordPrompt(this);
}

QmlPasswordPrompt::~QmlPasswordPrompt()
{
    MacosTunHelper &helper = MacosTunHelper::instance();
    // Cleared only while it is still this object, so a prompt installed after this one keeps its
    // place.
    if (helper.passwordPrompt() == this)
        helper.setPasswordPrompt(nullptr);
    // The waiting ask() resumes later through a queued call and sees through its QPointer that the
    // prompt is gone.
    if (m_dialog)
        emit dismissed();
}

QmlPasswordPrompt *QmlPasswordPrompt::current()
{
    AppContext *context = AppContext::current();
    return context ? context->findChild<QmlPasswordPrompt *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QmlPasswordPrompt *QmlPasswordPrompt::create(QQmlEngine *, QJSEngine *)
{
    QmlPasswordPrompt *prompt = current();
    if (!prompt) {
        qCWarning(lcFrame) << "QML asked for PasswordPrompt before the application root exists";
        return nullptr;
    }
    // The instance belongs to AppContext; CppOwnership keeps the QML engine from deleting it.
    QQmlEngine::setObjectOwnership(prompt, QQmlEngine::CppOwnership);
    return prompt;
}

bool QmlPasswordPrompt::canShow() const
{
    return hosted();
}

QCoro::Task<bool> QmlPasswordPrompt::ask(SudoPasswordDialog &dialog)
{
    // A finished dialog is not asked.
    if (!canShow() || dialog.isFinished())
        co_return false;
    if (m_dialog) {
        // TUN start and stop never overlap; a second question has no place to go.
        qCDebug(lcFrame).noquote() << "Password dialog already shown; a second request is refused";
        co_return false;
    }

    // Stays empty when dismissed ends the wait, so value_or(false) below yields false.
    std::optional<bool> answer;
    // Both connections use this frame-local object as their context, so they are dropped when the
    // coroutine ends.
    TaskCompletion done;
    // Queued: the question ends (and the caller may destroy the dialog) only
    // after the dialog has finished emitting.
    QObject::connect(
        &dialog, &SudoPasswordDialog::finished, &done,
        [&answer, &done](bool accepted) {
            answer = accepted;
            done.markFinished();
        },
        Qt::QueuedConnection);
    // Both queued events may be pending at once; whichever is delivered second must not mark the
    // completion again.
    QObject::connect(this, &QmlPasswordPrompt::dismissed, &done, [&done] {
        if (!done.isFinished())
            done.markFinished();
    }, Qt::QueuedConnection);

    // The dialog belongs to the caller; QML only shows it and must not delete it.
    QQmlEngine::setObjectOwnership(&dialog, QQmlEngine::CppOwnership);
    // The prompt may be destroyed while the coroutine is suspended.
    QPointer<QmlPasswordPrompt> self(this);
    m_dialog = &dialog;
    emit dialogChanged();
    co_await qCoro(&done, &TaskCompletion::finished);

    // Cleared only if no other dialog has taken its place in the meantime.
    if (self && self->m_dialog == &dialog) {
        self->m_dialog = nullptr;
        emit self->dialogChanged();
    }
    co_return answer.value_or(false);
}

void QmlPasswordPrompt::attach(QObject *host)
{
    if (!host || m_host == host)
        return;
    // The replaced host's later destruction no longer reaches detach().
    if (m_host)
        disconnect(m_host, &QObject::destroyed, this, nullptr);
    m_host = host;
    // The host is captured as a raw pointer because m_host already reads null when destroyed is
    // emitted.
    connect(host, &QObject::destroyed, this, [this, host] { detach(host); });
    emit hostedChanged();
}

void QmlPasswordPrompt::detach(QObject *host)
{
    // QPointer already reads null when the host is being destroyed.
    if (m_host && m_host != host)
        return;
    if (m_host)
        disconnect(m_host, &QObject::destroyed, this, nullptr);
    m_host = nullptr;
    emit hostedChanged();
    dismiss();
}

void QmlPasswordPrompt::dismiss()
{
    // Does nothing while no question is open.
    if (m_dialog)
        emit dismissed();
}

}
