#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace tovana {

// Base64 decoding as the store needs it: the standard and the URL-safe
// alphabet, padding required (length a multiple of four, at most two '='
// and only at the end), any other character (whitespace included) rejected.
class StrictBase64 {
public:
    // Throws FormatError naming the first fault.
    static QByteArray decode(QStringView text);
    // Standard alphabet with padding.
    static QString encode(const QByteArray &bytes);
};

}
