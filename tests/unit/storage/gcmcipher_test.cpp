/*
 * Checks the GcmCipher seal and open round trip against known answers loaded from a JSON file,
 * then checks that damaged input, other associated data or another key make decrypt throw
 * FormatError, and that the constructor takes only 32-byte keys. Each sealed value is the
 * ciphertext followed by a tag of GcmCipher::kTagSize bytes.
 */
#include "links/errors.h"
#include "storage/gcmcipher.h"

#include "support/testsupport.h"

#include <QFile>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using tovana::FormatError;
using tovana::GcmCipher;
using tovana::InvalidArgument;

namespace {

struct Vector {
    // The key, associated data and plain text are decoded from hex; the sealed bytes are decoded
    // from base64.
    QByteArray key, aad, plain, sealed;
};

std::vector<Vector> loadVectors()
{
    QFile f(testsupport::sourceDir() + QStringLiteral("/tests/data/storage/gcm_vectors.json"));
    // A missing file gives an empty list, which the size check in the test then reports as a
    // failure instead of passing with nothing checked.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const auto doc = nlohmann::json::parse(f.readAll().toStdString());
    std::vector<Vector> out;
    auto hex = [](const nlohmann::json &v) { return QByteArray::fromHex(QByteArray::fromStdString(v.get<std::string>())); };
    for (const auto &v : doc.at("vectors"))
        out.push_back({hex(v.at("keyHex")), hex(v.at("aadHex")), hex(v.at("plainHex")),
                       QByteArray::fromBase64(QByteArray::fromStdString(v.at("base64").get<std::string>()))});
    return out;
}

}

// Vectors computed independently (GHASH-derived counter block for the 16-byte nonce).
TEST(GcmCipher, KnownAnswersWithSixteenByteZeroNonce)
{
    const auto vectors = loadVectors();
    // Pinning the count catches a missing file or a lost entry as well as a parse that stops
    // early.
    ASSERT_EQ(vectors.size(), 9u);
    for (const Vector &v : vectors) {
        GcmCipher cipher(v.key, v.aad);
        EXPECT_EQ(cipher.encrypt(v.plain).toHex(), v.sealed.toHex()) << v.plain.toStdString();
        EXPECT_EQ(cipher.decrypt(v.sealed), v.plain);
        EXPECT_EQ(v.sealed.size(), v.plain.size() + GcmCipher::kTagSize);
    }
}

TEST(GcmCipher, RejectsTamperedOrForeignInput)
{
    const QByteArray key = "kelvorantisquame6274019385716243";
    GcmCipher cipher(key, "tvPrefs");
    const QByteArray sealed = cipher.encrypt("Xin chào");

    QByteArray flippedBody = sealed;
    // Flips the low bit of the first byte; the plain text is not empty, so this byte is
    // ciphertext, not tag.
    flippedBody[0] = char(flippedBody[0] ^ 0x01);
    QByteArray flippedTag = sealed;
    // The top bit of the last byte, which the case name treats as part of the tag.
    flippedTag[flippedTag.size() - 1] = char(flippedTag[flippedTag.size() - 1] ^ 0x80);

    const struct {
        const char *what;
        QByteArray input;
        const GcmCipher *with;
    } cases[] = {
        {"flipped ciphertext bit", flippedBody, &cipher},
        {"flipped tag bit", flippedTag, &cipher},
        {"shorter than a tag", sealed.left(15), &cipher},
        {"empty", QByteArray(), &cipher},
        {"truncated", sealed.left(sealed.size() - 1), &cipher},
    };
    for (const auto &c : cases)
        EXPECT_THROW(c.with->decrypt(c.input), FormatError) << c.what;

    GcmCipher otherData(key, "tvPrefZ");
    EXPECT_THROW(otherData.decrypt(sealed), FormatError);
    GcmCipher otherKey("kelvorantisquame6274019385716244", "tvPrefs");
    EXPECT_THROW(otherKey.decrypt(sealed), FormatError);
}

TEST(GcmCipher, KeyMustBeThirtyTwoBytes)
{
    // Both 5 and 33 bytes are rejected, while 32 bytes passes even with empty associated data.
    EXPECT_THROW(GcmCipher("short", "aad"), InvalidArgument);
    EXPECT_THROW(GcmCipher(QByteArray(33, 'k'), "aad"), InvalidArgument);
    EXPECT_NO_THROW(GcmCipher(QByteArray(32, 'k'), QByteArray()));
}
