#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace tovana {

// How route query values travel: JSON-encoded, then percent-encoded as a URI
// component, so that "&", "?", "=" and "#" in a value cannot split the query.
class RouteCodec {
public:
    static QString jsonEncode(const QString &text);
    static QString jsonEncode(bool value);
    // The text a JSON value stands for (strings unquoted, other scalars as
    // written); none when `json` is not valid JSON.
    static std::optional<QString> jsonDecode(const QString &json);

    // Percent-encodes everything except A-Z a-z 0-9 - _ . ! ~ * ' ( ).
    static QString encodeComponent(const QString &text);
    static QString decodeComponent(const QString &encoded);

    // jsonEncode, then encodeComponent.
    static QString encodeParameter(const QString &text);

    // "a=1&b=2" split into percent-decoded pairs, in order.
    static QList<QPair<QString, QString>> parseQuery(const QString &query);
};

}
