/*
 * Checks that marking a QObject gone hides it and every descendant at once, while its siblings and
 * ancestors stay shown. The objects are parented to a stack-allocated root, which deletes them
 * when the test ends.
 */
#include "frame/screenpresence.h"

#include <QObject>

#include <gtest/gtest.h>

using namespace tovana;

TEST(ScreenPresence, AScreenAndWhatBelongsToItStopBeingShownWhenTakenAway)
{
    QObject stack;
    auto *screen = new QObject(&stack);
    auto *form = new QObject(screen);
    auto *request = new QObject(form);
    auto *other = new QObject(&stack);

    for (QObject *object : {screen, form, request, other})
        EXPECT_TRUE(ScreenPresence::isShown(object));

    // The objects are not deleted here, so hiding must rest on the mark alone.
    ScreenPresence::markGone(screen);
    // Gone at once, while the objects still exist (the exit animation runs).
    EXPECT_FALSE(ScreenPresence::isShown(screen));
    EXPECT_FALSE(ScreenPresence::isShown(form));
    EXPECT_FALSE(ScreenPresence::isShown(request));
    EXPECT_TRUE(ScreenPresence::isShown(other));
    EXPECT_TRUE(ScreenPresence::isShown(&stack));
}

// Marking a child gone does not spread upward to its parent.
TEST(ScreenPresence, AClosedModalFormLeavesTheScreenBehindItShown)
{
    QObject screen;
    auto *modal = new QObject(&screen);
    auto *form = new QObject(modal);
    ScreenPresence::markGone(modal);
    EXPECT_FALSE(ScreenPresence::isShown(form));
    EXPECT_TRUE(ScreenPresence::isShown(&screen));
}

// A null object counts as not shown, and marking null is allowed.
TEST(ScreenPresence, NothingIsShownWithoutAnObject)
{
    EXPECT_FALSE(ScreenPresence::isShown(nullptr));
    ScreenPresence::markGone(nullptr);   // no effect, no crash
}
