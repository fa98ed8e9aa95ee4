#pragma once

#include <QCoroTask>

namespace tovana {

class SudoPasswordDialog;

// The administrator password dialog, as the screens provide it. The dialog's
// state and logic live in SudoPasswordDialog; the screen only shows it.
class PasswordPrompt {
public:
    virtual ~PasswordPrompt() = default;

    // Whether a window is there to show a dialog in.
    virtual bool canShow() const = 0;

    // Shows the dialog bound to `dialog` (not dismissible by tapping outside)
    // and completes when it closes: true when dialog.finished(true) was
    // emitted, false when cancelled or closed without an answer.
    virtual QCoro::Task<bool> ask(SudoPasswordDialog &dialog) = 0;
};

}
