#pragma once

// QML names of the account and engine objects behind the subscription sheet,
// the update dialog and the administrator password dialog.
//
// The sheet declares its SubscriptionSwitcher inside itself (one per opening),
// so that the switcher is a QObject descendant of the sheet and finds it gone
// once the sheet closes. The update dialog's model and the password dialog's
// state are made by the engine and handed to the screens.

#include "account/subscriptionswitcher.h"
#include "account/updatecheck.h"
#include "account/updatedialogmodel.h"
#include "engine/sudopassworddialog.h"

#include <QtQml/qqml.h>

namespace tovana {

struct SubscriptionSwitcherForeign {
    Q_GADGET
    QML_FOREIGN(tovana::SubscriptionSwitcher)
    QML_NAMED_ELEMENT(SubscriptionSwitcher)
};

struct UpdateDialogModelForeign {
    Q_GADGET
    QML_FOREIGN(tovana::UpdateDialogModel)
    QML_NAMED_ELEMENT(UpdateDialogModel)
    QML_UNCREATABLE("Handed out by UpdateCheck.dialogRequested")
};

// The process-wide update check: the home screen shows the dialog it asks for.
struct UpdateCheckForeign {
    Q_GADGET
    QML_FOREIGN(tovana::UpdateCheck)
    QML_NAMED_ELEMENT(UpdateCheck)
    QML_SINGLETON

public:
    static tovana::UpdateCheck *create(QQmlEngine *, QJSEngine *);
};

struct SudoPasswordDialogForeign {
    Q_GADGET
    QML_FOREIGN(tovana::SudoPasswordDialog)
    QML_NAMED_ELEMENT(SudoPasswordDialog)
    QML_UNCREATABLE("Handed out by PasswordPrompt.dialog")
};

}
