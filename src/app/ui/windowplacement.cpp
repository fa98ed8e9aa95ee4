/*
 * Remembers the window's geometry in the cache as "x,y,w,h" text and restores it at start. A
 * stored rectangle is used only if it overlaps some screen's available area by at least 80×80. It
 * is then sized between the minimum size and that screen's size, and its top edge is kept on the
 * screen. Otherwise the default size, capped to the first screen, is centred on that screen.
 */
#include "ui/windowplacement.h"

#include "storage/cacheutil.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWindow>

namespace tovana {

namespace {

const QString kKey = QStringLiteral("WINDOW_GEOMETRY");

// Enough of a window to grab its title bar and bring it back.
constexpr int kVisibleMargin = 80;

}

std::optional<QRect> WindowPlacement::parse(const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char(','));
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // A zero, negative or over-large size rejects the text. For example, "10,20,0,600" yields
    // nothing.
    if (values[2] <= 0 || values[3] <= 0 || values[2] > 100000 || values[3] > 100000)
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

QString WindowPlacement::format(const QRect &geometry)
{
    return QStringLiteral("%1,%2,%3,%4").arg(geometry.x()).arg(geometry.y()).arg(geometry.width()).arg(geometry.height());
}

QRect WindowPlacement::place(const std::optional<QRect> &stored, const QList<QRect> &screens)
{
    const QRect first = screens.isEmpty() ? QRect(QPoint(0, 0), defaultSize) : screens.first();
    if (stored) {
        for (const QRect &screen : screens) {
            const QRect overlap = screen.intersected(*stored);
            // Example: on a screen 1920 wide, a window stored at x=1900 overlaps by only 20
            // pixels, so that screen is skipped.
            if (overlap.width() < kVisibleMargin || overlap.height() < kVisibleMargin)
                continue;
            QSize size = stored->size().expandedTo(minimumSize).boundedTo(screen.size());
            QRect placed(stored->topLeft(), size);
            // Keep the top edge (and with it the title bar) on the screen.
            if (placed.top() < screen.top())
                placed.moveTop(screen.top());
            return placed;
        }
    }
    // With no screens, the first screen stands in as an origin rectangle of the default size. An
    // empty screen size also falls back to the default size.
    const QSize size = defaultSize.boundedTo(first.size().isEmpty() ? defaultSize : first.size());
    QRect placed(QPoint(0, 0), size);
    placed.moveCenter(first.center());
    return placed;
}

void WindowPlacement::restore(QWindow *window) const
{
    if (!window)
        return;
    QList<QRect> screens;
    for (QScreen *screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    // A closed cache or a missing key leads to the default placement.
    const auto stored = CacheUtil::isOpen() ? CacheUtil::getString(kKey) : std::nullopt;
    window->setGeometry(place(stored ? parse(*stored) : std::nullopt, screens));
}

void WindowPlacement::save(QWindow *window) const
{
    if (!window || !CacheUtil::isOpen())
        return;
    // Maximised, full-screen and minimised geometry is not written, so the last normal geometry
    // stays stored.
    if (window->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    CacheUtil::setString(kKey, format(window->geometry()));
}

}
