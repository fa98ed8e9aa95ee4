/*
 * Checks how a window frame is stored as text, read back, and fitted onto the available screens,
 * with a centred default when the stored frame cannot be used.
 */
#include "ui/windowplacement.h"

#include <gtest/gtest.h>

using tovana::WindowPlacement;

TEST(WindowPlacement, StoredTextRoundTripsAndRejectsJunk)
{
    const QRect frame(120, -4, 480, 820);
    EXPECT_EQ(WindowPlacement::parse(WindowPlacement::format(frame)), frame);
    // Rejected: a wrong field count, non-numbers, a zero or negative size and an oversized width;
    // the round trip above keeps a negative y.
    for (const char *junk : {"", "1,2,3", "1,2,3,4,5", "a,b,c,d", "10,10,0,600", "10,10,400,-1", "0,0,999999,600"})
        EXPECT_FALSE(WindowPlacement::parse(QString::fromLatin1(junk))) << junk;
}

TEST(WindowPlacement, PlacesTheWindowWhereItWasOrCentresTheDefault)
{
    const QList<QRect> screens{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        const char *name;
        std::optional<QRect> stored;
        QRect expected;
    };
    // The default 420x780 is centred on the first screen: x = (1920 - 420) / 2 = 750, y = (1080 -
    // 780) / 2 = 150. A frame barely on any screen falls back to it, and a kept frame is grown to
    // the 360x600 minimum, cut to the screen height, or moved down to top 0.
    const Case cases[] = {
        {"first run: default size, centred", std::nullopt, QRect(750, 150, 420, 780)},
        {"kept as it was", QRect(100, 50, 500, 900), QRect(100, 50, 500, 900)},
        {"on the second screen", QRect(2000, 100, 420, 780), QRect(2000, 100, 420, 780)},
        {"a screen that went away", QRect(5000, 100, 420, 780), QRect(750, 150, 420, 780)},
        {"barely visible corner", QRect(1900, 1060, 420, 780), QRect(750, 150, 420, 780)},
        {"smaller than the minimum grows", QRect(10, 10, 200, 300), QRect(10, 10, 360, 600)},
        {"taller than the screen shrinks", QRect(10, 10, 420, 3000), QRect(10, 10, 420, 1080)},
        {"title bar above the screen comes down", QRect(300, -200, 420, 780), QRect(300, 0, 420, 780)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowPlacement::place(c.stored, screens), c.expected) << c.name;
}

TEST(WindowPlacement, ASmallScreenBoundsTheDefault)
{
    // On an 800x600 screen the default height of 780 is cut to 600, which leaves no room to
    // centre, so the top is 0.
    const QRect placed = WindowPlacement::place(std::nullopt, {QRect(0, 0, 800, 600)});
    EXPECT_EQ(placed.size(), QSize(420, 600));
    EXPECT_EQ(placed.top(), 0);
}
