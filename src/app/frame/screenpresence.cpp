/*
 * Marks a screen as gone with a dynamic property and treats an object as shown only while no
 * object in its parent chain carries it.
 */
#include "frame/screenpresence.h"

#include <QObject>
#include <QVariant>

namespace tovana::ScreenPresence {

namespace {
constexpr char kGone[] = "_tovanaScreenGone";
}

void markGone(QObject *screen)
{
    if (screen)
        screen->setProperty(kGone, true);
}

bool isShown(const QObject *object)
{
    if (!object)
        return false;
    // Walking up to the root lets one mark on a screen hide all of its descendants.
    for (const QObject *node = object; node; node = node->parent()) {
        if (node->property(kGone).toBool())
            return false;
    }
    return true;
}

}
