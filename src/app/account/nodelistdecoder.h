#pragma once

#include "storage/server.h"

#include <string>
#include <string_view>
#include <vector>

namespace tovana {

// Turns a node-list payload into servers. The payload may arrive in up to
// three layers (hidden text, then AES-256-CBC, then Base64); each layer that
// does not apply is skipped and the text goes on unchanged. Every line that
// parses as a share link becomes a Server; the rest are skipped and logged.
class NodeListDecoder {
public:
    struct Settings {
        std::string hiddenTableBase64;  // the hidden-text alphabet (Base64 of its UTF-8)
        std::string password;           // the payload password
    };

    explicit NodeListDecoder(Settings settings);

    // The payload with every applicable layer undone.
    std::string unwrap(const std::string &payload) const;
    // The same, spending the payload instead of copying it.
    std::string unwrap(std::string &&payload) const;
    // unwrap(), then serversFromText().
    std::vector<Server> buildServers(const std::string &payload) const;
    std::vector<Server> buildServers(std::string &&payload) const;

    // Splits at line feeds (no trimming) and builds a server of every parsable line.
    static std::vector<Server> serversFromText(std::string_view text);
    // The server of one share link; throws what the link parser throws.
    static Server serverFromLink(const std::string &line);
    static Server serverFromLink(std::string &&line);

private:
    Settings _settings;
};

}
