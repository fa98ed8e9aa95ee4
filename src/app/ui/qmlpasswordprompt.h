#pragma once

#include "engine/passwordprompt.h"
#include "engine/sudopassworddialog.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqml.h>

namespace tovana {

// The administrator password dialog as the window's root shows it, QML
// singleton `PasswordPrompt`. One instance lives with the application root
// (AppContext) and is the prompt of MacosTunHelper::instance() while it lives.
//
// ask() publishes the dialog's state object as `dialog`; the root's
// AdminPasswordDialog (the host, attach()ed when it is built) shows it while
// `dialog` is set and closes when it turns null. The question ends when the
// dialog finishes (its answer), or without an answer (false) when the host
// goes away or gives up (dismiss()).
class QmlPasswordPrompt : public QObject, public PasswordPrompt {
    Q_OBJECT
    QML_NAMED_ELEMENT(PasswordPrompt)
    QML_SINGLETON
    // The dialog being asked; null while nothing is asked.
    Q_PROPERTY(tovana::SudoPasswordDialog *dialog READ dialog NOTIFY dialogChanged)
    // A host is there to show the dialog.
    Q_PROPERTY(bool hosted READ hosted NOTIFY hostedChanged)

public:
    // The running application root's instance.
    static QmlPasswordPrompt *create(QQmlEngine *, QJSEngine *);
    // The instance of the running application root, if any.
    static QmlPasswordPrompt *current();

    // Installs itself as MacosTunHelper::instance()'s prompt; removes itself
    // again when destroyed (a question still open ends with false).
    explicit QmlPasswordPrompt(QObject *parent);
    ~QmlPasswordPrompt() override;

    SudoPasswordDialog *dialog() const { return m_dialog.data(); }
    bool hosted() const { return !m_host.isNull(); }

    bool canShow() const override;
    QCoro::Task<bool> ask(SudoPasswordDialog &dialog) override;

    // The item that shows the dialog registers itself (the last one wins)...
    Q_INVOKABLE void attach(QObject *host);
    // ...and leaves; an open question then ends without an answer.
    Q_INVOKABLE void detach(QObject *host);
    // The host closed the dialog without an answer.
    Q_INVOKABLE void dismiss();

signals:
    void dialogChanged();
    void hostedChanged();
    // Ends the open question without an answer.
    void dismissed();

private:
    QPointer<SudoPasswordDialog> m_dialog;
    QPointer<QObject> m_host;
};

}
