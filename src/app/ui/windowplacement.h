#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QWindow>
#include <QtQml/qqml.h>

#include <optional>



namespace tovana {

// Remembers where the main window was and how large, between runs.
class WindowPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // A phone-like column on first start.
    static constexpr QSize defaultSize{420, 780};
    static constexpr QSize minimumSize{360, 600};

    // "x,y,width,height" as stored; nullopt when malformed or not positive.
    static std::optional<QRect> parse(const QString &stored);
    static QString format(const QRect &geometry);
    // Where to open: the stored frame when enough of it lies on one of the
    // screens (at least the minimum size clamps it), else the default size
    // centred on the first screen. Never larger than the screen it opens on.
    static QRect place(const std::optional<QRect> &stored, const QList<QRect> &screens);

    // Gives the window its stored or default geometry.
    Q_INVOKABLE void restore(QWindow *window) const;
    // Stores the window's geometry (the normal one, not maximised).
    Q_INVOKABLE void save(QWindow *window) const;
};

}
