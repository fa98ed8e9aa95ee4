#pragma once

#include <QByteArray>

namespace tovana {

// AES-256-GCM with a fixed 16-byte all-zero nonce (the initial counter block
// is derived by GHASH, as SP 800-38D prescribes for nonces that are not 96
// bits long), fixed associated data and a 128-bit tag appended to the
// ciphertext. Deterministic by design: the same text always gives the same
// output, which is what lets enciphered key names be looked up.
class GcmCipher {
public:
    static constexpr int kKeySize = 32;
    static constexpr int kNonceSize = 16;
    static constexpr int kTagSize = 16;

    // Throws InvalidArgument when `key` is not 32 bytes long.
    GcmCipher(QByteArray key, QByteArray associatedData);

    // Ciphertext followed by the tag.
    QByteArray encrypt(const QByteArray &plain) const;
    // Verifies the tag and returns the plain bytes; throws FormatError with
    // a short reason when the input is too short or does not verify.
    QByteArray decrypt(const QByteArray &sealed) const;

private:
    QByteArray m_key;
    QByteArray m_associatedData;
};

}
