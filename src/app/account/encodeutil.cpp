/*
 * Wraps the OpenSSL ciphers for node-list payloads: AES-256-GCM with a fixed nonce for the stored
 * payload password, and AES-256-CBC keyed by the SHA-256 of a password for the payloads. decode()
 * works from the three settings taken from AppConfig and falls back to the ciphertext text on any
 * failure; the static functions throw FormatError or InvalidArgument instead. Each call builds its
 * own cipher context, which CipherCtx frees on every exit path, so calls share no state.
 */
#include "account/encodeutil.h"

#include "account/accountlog.h"
#include "account/payloadtext.h"
#include "links/errors.h"
#include "links/textcodec.h"
#include "storage/appconfig.h"

#include <openssl/evp.h>
#include <openssl/sha.h>

#include <QString>

#include <array>
#include <memory>

namespace tovana {

namespace {

constexpr int kIvLength = 16;
constexpr int kTagLength = 16;

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Throws rather than returning null, so every caller can use the context unchecked.
CipherCtx newContext()
{
    CipherCtx ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw FormatError("cipher context unavailable");
    return ctx;
}

// This is the CBC key: SHA-256 turns a password of any length into the 32 bytes AES-256 needs.
std::array<unsigned char, SHA256_DIGEST_LENGTH> sha256(std::string_view text)
{
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
    SHA256(reinterpret_cast<const unsigned char *>(text.data()), text.size(), digest.data());
    return digest;
}

const unsigned char *bytes(std::string_view s)
{
    return reinterpret_cast<const unsigned char *>(s.data());
}

}

EncodeUtil::EncodeUtil(Settings settings)
    : _settings(std::move(settings))
{
}

EncodeUtil::Settings EncodeUtil::settingsFrom(const AppConfig &config)
{
    return {config.encodeKey.toStdString(), config.encodeAssociatedData.toStdString(),
            config.encodeCiphertext.toStdString()};
}

std::string EncodeUtil::decode() const
{
    try {
        // The key string's bytes are the AES-256 key, so there must be exactly 32 of them; a
        // 32-character text with non-ASCII characters is longer in UTF-8 and fails here.
        if (_settings.key.size() != 32)
            throw FormatError("Invalid key length " + std::to_string(_settings.key.size()));
        const std::string sealed = payloadtext::strictBase64Decode(_settings.ciphertext);
        if (sealed.size() < kTagLength)
            throw FormatError("Ciphertext too short");
        // The sealed bytes are the ciphertext followed by the 16-byte tag, so a 40-byte sealed
        // value holds 24 bytes of text.
        const std::size_t textLength = sealed.size() - kTagLength;
        const std::array<unsigned char, kIvLength> nonce{};

        CipherCtx ctx = newContext();
        int len = 0;
        std::string plain(textLength + 16, '\0');
        // The IV length must be set before the key and nonce are supplied, and the associated data
        // must go in, with a null output, before any ciphertext.
        if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
            || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kIvLength, nullptr) != 1
            || EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, bytes(_settings.key), nonce.data()) != 1
            || EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(_settings.associatedData),
                                 static_cast<int>(_settings.associatedData.size())) != 1)
            throw FormatError("cipher set-up failed");
        if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &len,
                              bytes(sealed), static_cast<int>(textLength)) != 1)
            throw FormatError("decipher failed");
        int total = len;
        std::string tag = sealed.substr(textLength);
        // The tag is set only after all ciphertext has been fed. The final call checks it and
        // fails on any altered byte, wrong key or wrong associated data.
        if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, tag.data()) != 1
            || EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + total, &len) != 1)
            throw FormatError("SecretBoxAuthenticationError: authentication tag mismatch");
        total += len;
        plain.resize(static_cast<std::size_t>(total));
        return payloadtext::toUtf8Lossy(plain);
    } catch (const std::exception &e) {
        qCDebug(lcAccount).noquote() << "Error Decode: " + QString::fromUtf8(e.what());
        return _settings.ciphertext;
    }
}

std::string EncodeUtil::decodeAES256(std::string_view data, std::string_view password)
{
    // The first 16 decoded bytes are the IV that the init call below reads; the rest must be whole
    // CBC blocks.
    const std::string raw = payloadtext::strictBase64Decode(data);
    if (raw.size() < kIvLength)
        throw FormatError("Encrypted data too short");
    const std::size_t cipherLength = raw.size() - kIvLength;
    // A 48-byte input leaves 32 cipher bytes, or two blocks, which hold 16 to 31 plain bytes once
    // the 1 to 16 padding bytes are removed.
    if (cipherLength == 0 || cipherLength % 16 != 0)
        throw FormatError("Invalid ciphertext length " + std::to_string(cipherLength));
    const auto key = sha256(password);

    CipherCtx ctx = newContext();
    std::string plain(cipherLength + 16, '\0');
    int len = 0;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), bytes(raw)) != 1)
        throw FormatError("cipher set-up failed");
    if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()), &len,
                          bytes(raw) + kIvLength, static_cast<int>(cipherLength)) != 1)
        throw FormatError("decipher failed");
    int total = len;
    // With padding on by default, the last block's padding is checked and stripped here. A wrong
    // password or damaged data fails here unless the padding happens to look valid.
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(plain.data()) + total, &len) != 1)
        throw FormatError("Invalid or corrupted pad block");
    total += len;
    plain.resize(static_cast<std::size_t>(total));
    if (textcodec::isValidUtf8(plain))
        return plain;
    return payloadtext::toUtf8Lossy(plain);
}

std::string EncodeUtil::encodeAES256(std::string_view plain, std::string_view password, std::string_view iv)
{
    if (iv.size() != kIvLength)
        throw InvalidArgument("IV must be 16 bytes");
    const auto key = sha256(password);
    CipherCtx ctx = newContext();
    // The IV is written first, so decodeAES256 can read it back from the front of the result.
    std::string out(iv);
    // This leaves room for the IV, the text and at most one whole padding block: a 5-byte text
    // becomes one 16-byte block, 32 bytes with the IV before Base64.
    out.resize(kIvLength + plain.size() + 16);
    int len = 0;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), bytes(iv)) != 1
        || EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + kIvLength, &len,
                             bytes(plain), static_cast<int>(plain.size())) != 1)
        throw FormatError("cipher failed");
    int total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + kIvLength + total, &len) != 1)
        throw FormatError("cipher failed");
    total += len;
    out.resize(kIvLength + static_cast<std::size_t>(total));
    return payloadtext::base64Encode(out);
}

std::string EncodeUtil::encodePassword(std::string_view password, const Settings &settings)
{
    if (settings.key.size() != 32)
        throw InvalidArgument("key must be 32 bytes");
    const std::array<unsigned char, kIvLength> nonce{};
    CipherCtx ctx = newContext();
    // GCM adds no padding, so the output is the password's bytes followed by the 16-byte tag.
    std::string out(password.size() + kTagLength, '\0');
    int len = 0;
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kIvLength, nullptr) != 1
        || EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, bytes(settings.key), nonce.data()) != 1
        || EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(settings.associatedData),
                             static_cast<int>(settings.associatedData.size())) != 1
        || EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &len, bytes(password),
                             static_cast<int>(password.size())) != 1)
        throw FormatError("cipher failed");
    int total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char *>(out.data()) + total, &len) != 1)
        throw FormatError("cipher failed");
    total += len;
    // The tag is available only after the final call. It is appended right after the ciphertext,
    // which is the layout decode() splits.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLength,
                            reinterpret_cast<unsigned char *>(out.data()) + total) != 1)
        throw FormatError("cipher failed");
    out.resize(static_cast<std::size_t>(total) + kTagLength);
    return payloadtext::base64Encode(out);
}

}
