/*
 * Turns a public-IP lookup answer into text and reads the address and place from it. bodyOf
 * decodes the bytes and runs the depth-limited parser only to refuse over-deep JSON, passing any
 * other text on. placeOf parses that text again and picks ip and city, else country.
 */
#include "engine/publicipanswer.h"

#include "account/jsonmap.h"
#include "links/externaljson.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

namespace tovana::PublicIpAnswer {

using json = nlohmann::ordered_json;
using Utils::textOf;

QString bodyOf(const QByteArray &bytes)
{
    QString body = QString::fromUtf8(bytes);
    // Re-encoding the decoded text means the depth check sees exactly the text handed on,
    // replacement characters included, not the raw bytes.
    const QByteArray text = body.toUtf8();
    try {
        (void)parseJsonWithinDepth(std::string_view(text.constData(), std::size_t(text.size())));
    } catch (const JsonTooDeep &) {
        // Only the depth failure becomes an error here; every other parse failure is swallowed, so
        // non-JSON text is still returned.
        throw std::runtime_error("answer nested too deeply");
    } catch (const std::exception &) {
        // Not JSON: the reader decides what that means.
    }
    return body;
}

Place placeOf(const QString &body)
{
    const json data = parseJsonWithinDepth<json>(body.toStdString());
    if (!data.is_object())
        throw std::invalid_argument("answer is not a JSON object");
    Place place;
    place.ip = textOf(data, "ip");
    place.location = textOf(data, "city");
    // The country is read only when textOf gives no city; a location that comes out empty is then
    // dropped, so a Place never holds an empty location.
    if (!place.location)
        place.location = textOf(data, "country");
    if (place.location && place.location->isEmpty())
        place.location.reset();
    return place;
}

}
