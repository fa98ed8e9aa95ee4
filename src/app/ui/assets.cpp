/*
 * Turns flag, icon and brand names into resource paths and URLs for the screens, and checks each
 * name against a pattern before it becomes part of a path. Unknown or malformed flag codes fall
 * back to the no_server artwork. roundFlag turns the resolved path back into a stem for the flag
 * image provider, and icon builds an image-provider URL whose query carries the colour and the
 * stroke width.
 */
#include "assets.h"

#include "iconimageprovider.h"

#include <QFile>
#include <QRegularExpression>
#include <QUrlQuery>

namespace tovana {

namespace {

const QString kFlagDir = QStringLiteral(":/tovana/flags/");

QString flagPath(const QString &stem)
{
    return kFlagDir + stem + QStringLiteral(".svg");
}

}

QString flagResourcePath(const QString &code)
{
    // The pattern admits neither slashes nor dots, so a code such as "../x" cannot name a file
    // outside the flag directory and resolves to no_server.
    static const QRegularExpression wellFormed(QStringLiteral("^[A-Za-z_]{2,9}$"));
    const QString noServer = flagPath(QStringLiteral("no_server"));
    if (!wellFormed.match(code).hasMatch())
        return noServer;
    const QString lower = code.toLower();
    // auto skips the existence check; any other code, such as "DE", becomes de.svg only if that
    // resource exists, and no_server otherwise.
    if (lower == QLatin1String("auto"))
        return flagPath(QStringLiteral("auto"));
    const QString path = flagPath(lower);
    return QFile::exists(path) ? path : noServer;
}

Assets::Assets(QObject *parent)
    : QObject(parent)
{
}

QUrl Assets::flag(const QString &code) const
{
    return QUrl(QStringLiteral("qrc") + flagResourcePath(code));
}

QUrl Assets::roundFlag(const QString &code) const
{
    const QString path = flagResourcePath(code);
    // Drops the directory and the four characters of ".svg", so ":/tovana/flags/de.svg" gives "de"
    // and every unknown code gives "no_server".
    const QString stem = path.mid(kFlagDir.size()).chopped(4);
    return QUrl(QStringLiteral("image://flag/") + stem);
}

QUrl Assets::icon(const QString &name, const QColor &color, int strokeWidth) const
{
    if (!IconImageProvider::isValidName(name))
        return {};
    QUrlQuery query;
    // A colour with alpha below 255 is written as #aarrggbb; an invalid colour adds no colour item
    // at all.
    if (color.isValid())
        query.addQueryItem(QStringLiteral("color"),
                           color.name(color.alpha() < 255 ? QColor::HexArgb : QColor::HexRgb));
    // A stroke width of zero or less adds no stroke item.
    if (strokeWidth > 0)
        query.addQueryItem(QStringLiteral("stroke"), QString::number(strokeWidth));
    QUrl url(QStringLiteral("image://icon/") + name);
    url.setQuery(query);
    return url;
}

QUrl Assets::brand(const QString &file) const
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]+$"));
    QString stem = file;
    // Only a trailing ".svg" is removed, so "logo.png" keeps its dot and then fails the pattern.
    if (stem.endsWith(QLatin1String(".svg")))
        stem.chop(4);
    if (!valid.match(stem).hasMatch())
        return {};
    return QUrl(QStringLiteral("qrc:/qt/qml/Tovana/assets/brand/") + stem + QStringLiteral(".svg"));
}

}
