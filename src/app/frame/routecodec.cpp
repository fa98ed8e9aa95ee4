/*
 * Encodes route query values in two layers: JSON text first, then percent-encoding. Parsing
 * reverses the percent layer in parseQuery and the JSON layer in jsonDecode. jsonDecode accepts
 * only scalars.
 */
#include "frame/routecodec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QUrl>

namespace tovana {

QString RouteCodec::jsonEncode(const QString &text)
{
    // The text a"b becomes the array ["a\"b"], and stripping the first and last byte leaves "a\"b"
    // with its quotes.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // "[<value>]": strip the brackets.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString RouteCodec::jsonEncode(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

std::optional<QString> RouteCodec::jsonDecode(const QString &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray("[") + json.toUtf8() + QByteArray("]"), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    const QJsonValue value = document.array().first();
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
    case QJsonValue::Double:
    case QJsonValue::Null:
        // Non-string scalars come back as their trimmed source text, so " 3 " becomes 3 and null
        // stays null.
        return json.trimmed();
    // Objects and arrays are refused.
    default:
        return std::nullopt;
    }
}

QString RouteCodec::encodeComponent(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!~*'()")));
}

QString RouteCodec::decodeComponent(const QString &encoded)
{
    return QUrl::fromPercentEncoding(encoded.toUtf8());
}

QString RouteCodec::encodeParameter(const QString &text)
{
    return encodeComponent(jsonEncode(text));
}

QList<QPair<QString, QString>> RouteCodec::parseQuery(const QString &query)
{
    QList<QPair<QString, QString>> pairs;
    for (const QString &part : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? part : part.left(equals);
        // A part without '=' becomes a key with an empty value: a&b=2 gives (a, empty) and (b, 2).
        // Key and value are decoded after splitting, so an encoded '=' inside a value stays in the
        // value.
        const QString value = equals < 0 ? QString() : part.mid(equals + 1);
        pairs.append({decodeComponent(key), decodeComponent(value)});
    }
    return pairs;
}

}
