#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tovana {

// The resource path of a code's flag: ":/tovana/flags/<code in lower case>.svg"
// when that flag is bundled, auto.svg for "AUTO", and no_server.svg for
// "NO_SERVER" (any case), an empty or malformed code ([A-Za-z_]{2,9} is
// well formed) and one without a flag.
QString flagResourcePath(const QString &code);

// Where the screens find the bundled artwork: flags, icons and the brand's marks.
class Assets : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Assets(QObject *parent = nullptr);

    // "qrc:/tovana/flags/<code>.svg" as flagResourcePath() resolves it. Qt 6.4
    // draws these square (it ignores their round mask): roundFlag() draws them round.
    Q_INVOKABLE QUrl flag(const QString &code) const;
    // "image://flag/<code>": the same flag cut to a circle (needs installImageProviders()).
    Q_INVOKABLE QUrl roundFlag(const QString &code) const;
    // "image://icon/<name>?color=%23rrggbb[&stroke=<width>]" (#aarrggbb when the
    // colour is translucent; no colour when it is invalid: black). An empty URL
    // for a name outside [a-z0-9-].
    Q_INVOKABLE QUrl icon(const QString &name, const QColor &color, int strokeWidth = 0) const;
    // "qrc:/qt/qml/Tovana/assets/brand/<file>.svg" (file with or without ".svg");
    // an empty URL for a name outside [A-Za-z0-9_-].
    Q_INVOKABLE QUrl brand(const QString &file) const;
};

}
