#pragma once

class QObject;

namespace tovana {

// Whether a screen is still shown. A screen stops being shown the moment the
// navigation takes it away (popped, replaced, a modal form closed), even
// though its objects live on until its exit animation ends. Objects that
// belong to a screen (its state, its forms) are its QObject descendants.
namespace ScreenPresence {

// Marks `screen` as gone; nothing under it counts as shown any more.
void markGone(QObject *screen);
// False when `object` is null, or it or one of its ancestors was marked gone.
bool isShown(const QObject *object);

}

}
