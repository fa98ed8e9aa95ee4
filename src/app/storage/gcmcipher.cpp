#include "storage/gcmcipher.h"

#include "links/errors.h"

#include <openssl/evp.h>

#include <memory>

namespace tovana {

namespace {

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

const unsigned char kZeroNonce[GcmCipher::kNonceSize] = {};

auto *bytes(const QByteArray &b) { return reinterpret_cast<const unsigned char *>(b.constData()); }

CtxPtr newContext(const QByteArray &key, bool encrypt)
{
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        throw FormatError("cipher context unavailable");
    const int enc = encrypt ? 1 : 0;
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, enc) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, GcmCipher::kNonceSize, nullptr) != 1
        || EVP_CipherInit_ex(ctx.get(), nullptr, nullptr, bytes(key), kZeroNonce, enc) != 1)
        throw FormatError("cipher initialisation failed");
    return ctx;
}

}

GcmCipher::GcmCipher(QByteArray key, QByteArray associatedData)
    : m_key(std::move(key)), m_associatedData(std::move(associatedData))
{
    if (m_key.size() != kKeySize)
        throw InvalidArgument("AES-256 key must be 32 bytes");
}

QByteArray GcmCipher::encrypt(const QByteArray &plain) const
{
    CtxPtr ctx = newContext(m_key, true);
    int len = 0;
    if (!m_associatedData.isEmpty()
        && EVP_EncryptUpdate(ctx.get(), nullptr, &len, bytes(m_associatedData), int(m_associatedData.size())) != 1)
        throw FormatError("associated data rejected");
    QByteArray out(plain.size() + kTagSize, Qt::Uninitialized);
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    int written = 0;
    if (!plain.isEmpty()) {
        if (EVP_EncryptUpdate(ctx.get(), dst, &len, bytes(plain), int(plain.size())) != 1)
            throw FormatError("encryption failed");
        written = len;
    }
    if (EVP_EncryptFinal_ex(ctx.get(), dst + written, &len) != 1)
        throw FormatError("encryption failed");
    written += len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, dst + written) != 1)
        throw FormatError("tag unavailable");
    out.resize(written + kTagSize);
    return out;
}

QByteArray GcmCipher::decrypt(const QByteArray &sealed) const
{
    if (sealed.size() < kTagSize)
        throw FormatError("ciphertext shorter than the tag");
    const qsizetype n = sealed.size() - kTagSize;
    CtxPtr ctx = newContext(m_key, false);
    int len = 0;
    if (!m_associatedData.isEmpty()
        && EVP_DecryptUpdate(ctx.get(), nullptr, &len, bytes(m_associatedData), int(m_associatedData.size())) != 1)
        throw FormatError("associated data rejected");
    QByteArray out(n, Qt::Uninitialized);
    auto *dst = reinterpret_cast<unsigned char *>(out.data());
    int written = 0;
    if (n > 0) {
        if (EVP_DecryptUpdate(ctx.get(), dst, &len, bytes(sealed), int(n)) != 1)
            throw FormatError("decryption failed");
        written = len;
    }
    QByteArray tag = sealed.right(kTagSize);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1)
        throw FormatError("tag rejected");
    if (EVP_DecryptFinal_ex(ctx.get(), dst + written, &len) != 1)
        throw FormatError("authentication tag mismatch");
    written += len;
    out.resize(written);
    return out;
}

}
