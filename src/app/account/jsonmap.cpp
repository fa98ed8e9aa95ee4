#include "account/jsonmap.h"

namespace tovana::Utils {

std::optional<nlohmann::ordered_json> tryMap(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QByteArray utf8 = text->toUtf8();
    auto json = nlohmann::ordered_json::parse(utf8.constData(), utf8.constData() + utf8.size(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    return json;
}

}
