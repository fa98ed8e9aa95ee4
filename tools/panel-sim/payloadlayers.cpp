/*
 * Builds the panel's node-list encodings as a chain, and wrap stops at the requested step. The
 * steps are plain text, Base64 of it, Base64 of IV plus AES-256-CBC ciphertext of that Base64
 * text, and finally that text spelled out two table characters per byte. The constructor decodes
 * the character table once. encrypt derives its key from the password on every call, and only hide
 * needs the table.
 */
#include "payloadlayers.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace panelsim {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives the length of a UTF-8 sequence from its lead byte: 1 for ASCII, 2 for 110xxxxx, 3 for
// 1110xxxx, and 4 for anything else. Example: 0xE2 & 0xF0 is 0xE0, so 3 bytes.
std::size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    return 4;
}

}

bool parseNodeFormat(std::string_view name, NodeFormat &format)
{
    if (name == "plain") format = NodeFormat::Plain;
    else if (name == "base64") format = NodeFormat::Base64;
    else if (name == "encrypted") format = NodeFormat::Encrypted;
    else if (name == "hidden") format = NodeFormat::Hidden;
    else return false;
    return true;
}

// An empty table leaves every symbol empty, which hide rejects; wrap still works for the other
// formats.
PayloadLayers::PayloadLayers(std::string password, std::string_view tableBase64)
    : _password(std::move(password))
{
    if (tableBase64.empty())
        return;  // no hidden-text layer available
    const std::string table = base64Decode(tableBase64);
    std::size_t i = 0;
    // Splits the decoded table into exactly 16 UTF-8 characters. Any bytes after the sixteenth are
    // ignored, and running out first throws.
    for (auto &symbol : _symbols) {
        if (i >= table.size())
            throw std::invalid_argument("hidden-text table has fewer than 16 characters");
        const std::size_t len = sequenceLength(static_cast<unsigned char>(table[i]));
        symbol = table.substr(i, len);
        i += len;
    }
}

std::string PayloadLayers::wrap(std::string_view plain, NodeFormat format) const
{
    if (format == NodeFormat::Plain)
        return std::string(plain);
    // Every format past Plain starts from Base64 of the plain text, and each later format wraps
    // the result of the one before it.
    std::string text = base64(plain);
    if (format == NodeFormat::Base64)
        return text;
    text = encrypt(text, _password);
    if (format == NodeFormat::Encrypted)
        return text;
    return hide(text);
}

// Standard Base64 with '=' padding, turning each 3-byte group into 4 characters. Example: "Ma" is
// 0x4D6100, which gives "TWE=".
std::string PayloadLayers::base64(std::string_view bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (n > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
        out.push_back(kAlphabet[(v >> 18) & 63]);
        out.push_back(kAlphabet[(v >> 12) & 63]);
        out.push_back(n > 1 ? kAlphabet[(v >> 6) & 63] : '=');
        out.push_back(n > 2 ? kAlphabet[v & 63] : '=');
    }
    return out;
}

// Collects 6 bits per alphabet character and emits a byte whenever 8 or more are held. Characters
// outside the alphabet, '=' included, are skipped, and fewer than 8 leftover bits are dropped.
std::string PayloadLayers::base64Decode(std::string_view text)
{
    std::string out;
    unsigned buffer = 0;
    int bits = 0;
    for (char c : text) {
        // A NUL is tested first because strchr would otherwise match the alphabet's terminating
        // NUL.
        const char *p = c ? std::strchr(kAlphabet, c) : nullptr;
        if (!p)
            continue;  // padding and whitespace
        buffer = (buffer << 6) | unsigned(p - kAlphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

// The output is Base64 of the IV followed by the ciphertext. The key is SHA-256 of the password,
// and the IV is 16 random bytes unless the caller passes exactly 16.
std::string PayloadLayers::encrypt(std::string_view text, std::string_view password, std::string iv)
{
    if (iv.empty()) {
        iv.resize(16);
        if (RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), 16) != 1)
            throw std::runtime_error("no random bytes");
    }
    if (iv.size() != 16)
        throw std::invalid_argument("IV must be 16 bytes");
    unsigned char key[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char *>(password.data()), password.size(), key);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    std::string out = iv;
    // Makes room for the IV, the text and up to one extra block of padding; the string is trimmed
    // afterwards to what the cipher actually wrote.
    out.resize(16 + text.size() + 16);
    int len = 0;
    int total = 0;
    auto *dst = reinterpret_cast<unsigned char *>(out.data()) + 16;
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, reinterpret_cast<const unsigned char *>(iv.data())) != 1
        || EVP_EncryptUpdate(ctx.get(), dst, &len, reinterpret_cast<const unsigned char *>(text.data()), int(text.size())) != 1)
        throw std::runtime_error("encryption failed");
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), dst + total, &len) != 1)
        throw std::runtime_error("encryption failed");
    total += len;
    // Example: 20 bytes of text pad to 32, so 48 bytes go into Base64 and come out as 64
    // characters.
    out.resize(16 + std::size_t(total));
    return base64(out);
}

// Each byte becomes two table characters, high nibble first. Example: 0x3A gives symbol 3 and then
// symbol 10.
std::string PayloadLayers::hide(std::string_view bytes) const
{
    // An empty first symbol means the constructor was given no table.
    if (_symbols[0].empty())
        throw std::invalid_argument("no hidden-text table configured");
    std::string out;
    out.reserve(bytes.size() * 2 * _symbols[0].size());
    for (unsigned char b : bytes) {
        out += _symbols[b >> 4];
        out += _symbols[b & 0x0F];
    }
    return out;
}

}
