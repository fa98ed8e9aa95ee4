/*
 * Turns a node-list payload into Server entries. unwrap peels the hidden-text layer, then the AES
 * layer, then Base64, and each layer that throws or does not apply hands its own input on.
 * serversFromText then splits the result at line feeds and passes each line to the share-link
 * parser. Lines that fail are dropped and, when debug logging is on, logged with the link masked.
 */
#include "account/nodelistdecoder.h"

#include "account/accountlog.h"
#include "account/countryflag.h"
#include "account/encodeutil.h"
#include "account/hiddentext.h"
#include "account/payloadtext.h"
#include "links/v2ray.h"

#include <QString>

#include <algorithm>

namespace tovana {

namespace {

// A share link carries credentials: logs name only its scheme and size.
QString maskedLink(std::string_view line)
{
    const auto sep = line.find("://");
    const std::string scheme = sep == std::string_view::npos || sep > 16 ? std::string("?") : std::string(line.substr(0, sep));
    return QString::fromStdString(scheme) + QStringLiteral("://… (%1 bytes)").arg(line.size());
}

}

NodeListDecoder::NodeListDecoder(Settings settings)
    : _settings(std::move(settings))
{
}

std::string NodeListDecoder::unwrap(const std::string &payload) const
{
    return unwrap(std::string(payload));
}

std::string NodeListDecoder::unwrap(std::string &&payload) const
{
    // Each layer's input is let go as soon as its output exists, and a layer
    // that does not apply hands its input on without a copy.
    std::string hidden;
    try {
        hidden = giaima(payload, _settings.hiddenTableBase64);
    } catch (const std::exception &) {
        // The hidden-text layer does not apply, so the payload goes on as it came.
        hidden = std::move(payload);
    }
    // Releases the spent or moved-from payload's memory before the AES layer runs.
    payload = std::string();
    std::string plain;
    try {
        plain = EncodeUtil::decodeAES256(hidden, _settings.password);
    } catch (const std::exception &e) {
        // Only the exception text is logged, never the payload.
        qCDebug(lcAccount).noquote() << "Err DecodeNode: " + QString::fromUtf8(e.what());
        plain = std::move(hidden);
    }
    hidden = std::string();
    return Utils::safeDecodeBase64(std::move(plain));
}

std::vector<Server> NodeListDecoder::buildServers(const std::string &payload) const
{
    return serversFromText(unwrap(payload));
}

std::vector<Server> NodeListDecoder::buildServers(std::string &&payload) const
{
    return serversFromText(unwrap(std::move(payload)));
}

Server NodeListDecoder::serverFromLink(const std::string &line)
{
    return serverFromLink(std::string(line));
}

Server NodeListDecoder::serverFromLink(std::string &&line)
{
    // The remark is read before `line` is moved into data. If parseFromURL throws, the call ends
    // with no Server.
    std::string remark = V2ray::parseFromURL(line)->remark();
    Server server;
    server.flag = parseFlagFromName(remark);
    server.name = std::move(remark);
    server.data = std::move(line);
    return server;
}

std::vector<Server> NodeListDecoder::serversFromText(std::string_view text)
{
    std::vector<Server> servers;
    // One server per line is the rule: room for all of them at once.
    servers.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        try {
            // "a\nb" gives two lines and reserve(2). A trailing line feed leaves an empty last
            // line, which is kept only if it parses.
            servers.push_back(serverFromLink(std::string(line)));
        } catch (const std::exception &e) {
            if (lcAccount().isDebugEnabled()) {
                // The parser may quote the link; the log never shows it.
                std::string reason = e.what();
                if (!line.empty())
                    for (std::size_t at = reason.find(line); at != std::string::npos;
                         at = reason.find(line, at + std::string_view("<link>").size()))
                        reason.replace(at, line.size(), "<link>");
                qCDebug(lcAccount).noquote() << "Error Parse CFG: " + QString::fromStdString(reason) + ", " + maskedLink(line);
            }
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    return servers;
}

}
