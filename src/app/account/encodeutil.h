#pragma once

#include <string>
#include <string_view>

namespace tovana {

class AppConfig;

// Deciphers node-list payloads. The payload password is itself kept
// enciphered (AES-256-GCM) in the configuration; decode() recovers it and
// decodeAES256() opens a payload enciphered with it.
class EncodeUtil {
public:
    struct Settings {
        std::string key;             // 32 characters: the AES-256-GCM key as UTF-8 bytes
        std::string associatedData;  // GCM associated data (14 ASCII characters)
        std::string ciphertext;      // Base64 of the enciphered password with its 16-byte tag
    };

    explicit EncodeUtil(Settings settings);
    // The values of the process configuration.
    static Settings settingsFrom(const AppConfig &config);

    // The payload password. When the built-in ciphertext cannot be deciphered
    // the failure is logged and the ciphertext text itself is returned.
    std::string decode() const;

    // Opens Base64(16-byte IV + AES-256-CBC ciphertext) with the SHA-256 of
    // `password` as key, PKCS#7 padding. The plain text is read as UTF-8 with
    // malformed sequences replaced. Throws FormatError.
    static std::string decodeAES256(std::string_view data, std::string_view password);

    // The inverse of decodeAES256 with the given initialisation vector (16 bytes).
    static std::string encodeAES256(std::string_view plain, std::string_view password, std::string_view iv);
    // Enciphers `password` as decode() expects it (GCM, 16 zero bytes as nonce).
    static std::string encodePassword(std::string_view password, const Settings &settings);

private:
    Settings _settings;
};

}
