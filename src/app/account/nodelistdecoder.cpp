#include "account/nodelistdecoder.h"

#include "account/accountlog.h"
#include "account/countryflag.h"
#include "account/encodeutil.h"
#include "account/hiddentext.h"
#include "account/payloadtext.h"
#include "links/v2ray.h"

#include <QString>

namespace tovana {

namespace {

// A share link carries credentials: logs name only its scheme and size.
QString maskedLink(const std::string &line)
{
    const auto sep = line.find("://");
    const std::string scheme = sep == std::string::npos || sep > 16 ? std::string("?") : line.substr(0, sep);
    return QString::fromStdString(scheme) + QStringLiteral("://… (%1 bytes)").arg(line.size());
}

}

NodeListDecoder::NodeListDecoder(Settings settings)
    : _settings(std::move(settings))
{
}

std::string NodeListDecoder::unwrap(const std::string &payload) const
{
    std::string hidden;
    try {
        hidden = giaima(payload, _settings.hiddenTableBase64);
    } catch (const std::exception &) {
        hidden = payload;
    }
    std::string plain;
    try {
        plain = EncodeUtil::decodeAES256(hidden, _settings.password);
    } catch (const std::exception &e) {
        qCDebug(lcAccount).noquote() << "Err DecodeNode: " + QString::fromUtf8(e.what());
        plain = std::move(hidden);
    }
    return Utils::safeDecodeBase64(plain);
}

std::vector<Server> NodeListDecoder::buildServers(const std::string &payload) const
{
    return serversFromText(unwrap(payload));
}

Server NodeListDecoder::serverFromLink(const std::string &line)
{
    const auto link = V2ray::parseFromURL(line);
    const std::string remark = link->remark();
    Server server;
    server.flag = parseFlagFromName(remark);
    server.name = remark;
    server.data = line;
    return server;
}

std::vector<Server> NodeListDecoder::serversFromText(const std::string &text)
{
    std::vector<Server> servers;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        try {
            servers.push_back(serverFromLink(line));
        } catch (const std::exception &e) {
            if (lcAccount().isDebugEnabled()) {
                // The parser may quote the link; the log never shows it.
                std::string reason = e.what();
                if (!line.empty())
                    for (std::size_t at = reason.find(line); at != std::string::npos; at = reason.find(line, at))
                        reason.replace(at, line.size(), "<link>");
                qCDebug(lcAccount).noquote() << "Error Parse CFG: " + QString::fromStdString(reason) + ", " + maskedLink(line);
            }
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return servers;
}

}
