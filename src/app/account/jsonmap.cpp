/*
 * Small JSON readers over panel text: tryMap parses optional text into an object, and textOf reads
 * one key of such an object as text.
 */
#include "account/jsonmap.h"

#include "links/externaljson.h"

namespace tovana::Utils {

std::optional<nlohmann::ordered_json> tryMap(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QByteArray utf8 = text->toUtf8();
    auto json = parseExternalJson(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    if (!json || !json->is_object())
        return std::nullopt;
    return json;
}

std::optional<QString> textOf(const nlohmann::ordered_json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    // A non-string value comes back in its JSON form: {"n":5} gives "5", while {"s":"x"} gives "x"
    // without quotes.
    return QString::fromStdString(it->dump());
}

}
