/*
 * Decodes padded Base64 in the standard or the URL-safe alphabet and throws FormatError at the
 * first bad length or character; encoding is left to Qt and always uses the standard alphabet.
 */
#include "storage/strictbase64.h"

#include "links/errors.h"

#include <QString>

#include <string>

namespace tovana {

namespace {

// Maps a character of either alphabet to its six-bit value, and returns -1 for anything else,
// including '=' and whitespace.
int sextet(char16_t c)
{
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a' + 26;
    if (c >= u'0' && c <= u'9') return c - u'0' + 52;
    if (c == u'+' || c == u'-') return 62;
    if (c == u'/' || c == u'_') return 63;
    return -1;
}

}

QByteArray StrictBase64::decode(QStringView text)
{
    const qsizetype len = text.size();
    if (len % 4 != 0)
        throw FormatError("Invalid length, must be multiple of four");
    qsizetype padding = 0;
    // Only the last two '=' count as padding: in "a===" the loop reaches the second '=' and fails
    // there as an invalid character.
    while (padding < 2 && padding < len && text[len - 1 - padding] == u'=')
        ++padding;
    QByteArray out;
    out.reserve(len / 4 * 3);
    quint32 acc = 0;
    int bits = 0;
    // Each character adds six bits, and a byte is emitted once eight are pending: "TWE=" gives 18
    // bits, bytes after W and E, and two bits left over that are dropped.
    for (qsizetype i = 0; i < len - padding; ++i) {
        const int v = sextet(text[i].unicode());
        if (v < 0)
            throw FormatError("Invalid character at position " + std::to_string(i));
        acc = (acc << 6) | quint32(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.append(char((acc >> bits) & 0xFF));
        }
    }
    // A group of four that holds only one data character cannot encode a byte.
    if (padding > 0 && (len - padding) % 4 == 1)
        throw FormatError("Invalid padding");
    return out;
}

QString StrictBase64::encode(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

}
