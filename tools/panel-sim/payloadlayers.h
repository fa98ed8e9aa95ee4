#pragma once

#include <array>
#include <string>
#include <string_view>

namespace panelsim {

// How a node list leaves the panel. Each format wraps the one before it.
enum class NodeFormat {
    Plain,      // share links, one per line
    Base64,     // Base64 of the plain text
    Encrypted,  // Base64(IV + AES-256-CBC(SHA-256(password)) of the Base64 text)
    Hidden,     // the encrypted text written in the 16 invisible characters
};

// "plain", "base64", "encrypted", "hidden"; false when the name is unknown.
bool parseNodeFormat(std::string_view name, NodeFormat &format);

// The panel's side of the node-list layers, written independently of the client.
class PayloadLayers {
public:
    // `tableBase64`: Base64 of the UTF-8 of 16 distinct characters.
    PayloadLayers(std::string password, std::string_view tableBase64);

    std::string wrap(std::string_view plain, NodeFormat format) const;

    static std::string base64(std::string_view bytes);
    static std::string base64Decode(std::string_view text);
    // `iv` empty: a random one.
    static std::string encrypt(std::string_view text, std::string_view password, std::string iv = {});
    std::string hide(std::string_view bytes) const;

private:
    std::string _password;
    std::array<std::string, 16> _symbols;  // UTF-8 of each table character
};

}
