#pragma once

#include <QMutex>
#include <QQuickImageProvider>
#include <QSet>
#include <QString>

class QQmlEngine;

namespace tovana {

// image://icon/<name>?color=<#rrggbb|#aarrggbb>&stroke=<width>: the bundled
// icon :/tovana/icons/<name>.svg drawn in one colour (its currentColor), with
// an optional stroke width, at the requested size (24 x 24 when none is
// asked). Qt Quick asks for sourceSize times the window's device pixel ratio,
// so an Image with a sourceSize stays sharp on high-density screens.
// Names are [a-z0-9-] only; any other name, or one that is not bundled, gives
// a transparent image and a warning.
class IconImageProvider : public QQuickImageProvider {
public:
    static constexpr int kDefaultSize = 24;

    IconImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    static bool isValidName(const QString &name);

private:
    void warnOnce(const QString &name, const char *why);

    QMutex m_mutex;
    QSet<QString> m_warned;
};

// image://flag/<code>: the bundled flag of a code (as Assets::flag() resolves
// it) cut to a circle, at the requested size (48 x 48 when none is asked).
// The flags draw their round shape with an SVG mask, which Qt 6.4's SVG
// renderer ignores: loaded straight from qrc:/tovana/flags/ they are square.
class FlagImageProvider : public QQuickImageProvider {
public:
    static constexpr int kDefaultSize = 48;

    FlagImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};

// Adds the providers "icon" and "flag" to an engine (the engine owns them).
void installImageProviders(QQmlEngine &engine);

}
