#pragma once

#include <QString>
#include <QStringList>

class QQuickWindow;

namespace tovana::screenshots {

// The window as a screen reader sees it: read over the AT-SPI bus (the
// accessibility bus of the session, where the application's bridge
// publishes its tree), not from the objects in this process.
namespace AtspiCheck {

// Whether the session has an accessibility bus; `why` says what is missing
// otherwise. Called once, before faults().
bool available(QString *why);

// The faults of the shown window read over the bus:
// - a button, field, switch, check box, list entry... that is showing and
//   has an empty name, or a name holding words of another language than
//   `language` (LanguageCheck::strayWords);
// - an enabled control that Tab never focuses, as the bus reports the
//   focused state after each press (a list entry counts as reached with its
//   list; while a sheet or dialog is open only its controls count).
// Moves the focus.
QStringList faults(QQuickWindow *window, const QString &language);

}

}
