#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace tovana::PublicIpAnswer {

// The text of a lookup answer as it is handed on: the bytes as UTF-8 with
// malformed bytes replaced. Throws std::runtime_error("answer nested too
// deeply") when that text is JSON nested deeper than outside JSON may be (the
// check runs on the text, so a bad byte early on cannot hide the nesting).
QString bodyOf(const QByteArray &bytes);

struct Place {
    std::optional<QString> ip;
    std::optional<QString> location;  // city, else country; never empty
};

// Reads ip and place from the text bodyOf gave: strings as they are, other
// values in their JSON form. Throws std::invalid_argument when the text is
// not a JSON object, the parser's error when it is not JSON.
Place placeOf(const QString &body);

}
