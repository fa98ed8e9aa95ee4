// libFuzzer target: the node-list import, from the downloaded payload to the
// stored server list and back.
//
// The first byte chooses the layers the rest of the input is wrapped in, with
// the product's own encoders and its built-in hidden-text table and payload
// password, so that the decoder's inner layers and the share-link parser see
// well-formed outer layers most of the time:
//   bit 0  Base64          bit 1  AES-256-CBC (IV from the mode byte)
//   bit 2  hidden text     bit 3  the rest is the payload as downloaded (no wrapping)
//   bit 4  drop the last byte of the wrapped payload
//   bit 5  append "\r\n" to the wrapped payload
// Each input also goes through the single layers on its own.
//
// Checked: nothing but our error types escapes a layer; layers the client
// wraps come off again (Base64 + AES always give back valid UTF-8 text
// exactly); every server stems from one line of the unwrapped text and its
// flag is two capital letters; the stored list reads back as the same servers.
#include "account/countryflag.h"
#include "account/encodeutil.h"
#include "account/hiddentext.h"
#include "account/nodelistdecoder.h"
#include "account/payloadtext.h"
#include "links/errors.h"
#include "links/textcodec.h"
#include "storage/appconfig.h"
#include "storage/server.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace tovana;
using json = nlohmann::ordered_json;

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "import fuzzer: %s\n", what);
    std::abort();
}

struct Product {
    NodeListDecoder::Settings settings;
    HiddenText hidden;
};

const Product &product()
{
    static const Product p = [] {
        // The import's debug lines (and the masking that builds them) run as
        // in the application, where they are on; the lines go nowhere.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        const AppConfig config = AppConfig::defaults();
        NodeListDecoder::Settings settings{config.hiddenTextTable.toStdString(),
                                           EncodeUtil(EncodeUtil::settingsFrom(config)).decode()};
        HiddenText hidden(settings.hiddenTableBase64);
        return Product{std::move(settings), std::move(hidden)};
    }();
    return p;
}

bool isFlag(const std::optional<std::string> &flag)
{
    if (!flag)
        return true;
    return flag->size() == 2 && (*flag)[0] >= 'A' && (*flag)[0] <= 'Z' && (*flag)[1] >= 'A' && (*flag)[1] <= 'Z';
}

std::vector<std::string> linesOf(const std::string &text)
{
    return textcodec::split(text, '\n');
}

// The stored form of the list and its reading back, as the store writes and
// reads DATA_LIST: an array of the servers' JSON texts.
void checkStoredList(const std::vector<Server> &servers)
{
    json array = json::array();
    for (const Server &server : servers)
        array.push_back(server.toJson());
    const std::string stored = array.dump(-1, ' ', false, json::error_handler_t::replace);
    const json back = json::parse(stored);
    if (!back.is_array() || back.size() != servers.size())
        fail("stored list does not read back as an array of the same size");
    for (std::size_t i = 0; i < servers.size(); ++i) {
        const Server read = Server::fromJSON(json::parse(back[i].get<std::string>()));
        const Server &s = servers[i];
        const bool text = (!s.name || textcodec::isValidUtf8(*s.name)) && (!s.data || textcodec::isValidUtf8(*s.data))
            && (!s.flag || textcodec::isValidUtf8(*s.flag));
        if (text && !(read == s))
            fail("stored server reads back different");
        if (!text && (read.ping != s.ping || read.flag.has_value() != s.flag.has_value()
                      || read.name.has_value() != s.name.has_value() || read.data.has_value() != s.data.has_value()))
            fail("stored server with replaced text lost a field");
    }
}

void checkServers(const std::string &unwrapped, const std::vector<Server> &servers)
{
    const std::vector<std::string> lines = linesOf(unwrapped);
    if (servers.size() > lines.size())
        fail("more servers than lines");
    std::size_t next = 0;
    for (const Server &server : servers) {
        if (!server.data || !server.name || server.info || server.ping)
            fail("imported server has the wrong fields");
        if (!isFlag(server.flag))
            fail("flag is not two capital letters");
        while (next < lines.size() && lines[next] != *server.data)
            ++next;
        if (next == lines.size())
            fail("server data is not a line of the payload, in order");
        ++next;
    }
    checkStoredList(servers);
}

std::string wrap(std::uint8_t mode, std::string_view inner, const Product &p)
{
    std::string payload(inner);
    if (mode & 0x01)
        payload = payloadtext::base64Encode(payload);
    if (mode & 0x02) {
        std::string iv(16, '\0');
        for (std::size_t i = 0; i < iv.size(); ++i)
            iv[i] = char(mode * 31 + i * 7);
        payload = EncodeUtil::encodeAES256(payload, p.settings.password, iv);
    }
    if (mode & 0x04)
        payload = p.hidden.encode(payload);
    if ((mode & 0x10) && !payload.empty())
        payload.pop_back();
    if (mode & 0x20)
        payload += "\r\n";
    return payload;
}

void singleLayers(const std::string &text, const Product &p)
{
    try {
        const std::string decoded = p.hidden.decode(text);
        if (!textcodec::isValidUtf8(decoded))
            fail("hidden text decoded to malformed UTF-8");
        if (p.hidden.encode(decoded) != text)
            fail("hidden text does not encode back");
    } catch (const FormatError &) {
    }
    try {
        (void)EncodeUtil::decodeAES256(text, p.settings.password);
    } catch (const FormatError &) {
    }
    try {
        const std::string bytes = payloadtext::strictBase64Decode(text);
        if (payloadtext::base64Encode(bytes).size() != text.size())
            fail("strict Base64 accepted text of another length");
    } catch (const FormatError &) {
    }
    const std::string lossy = payloadtext::toUtf8Lossy(text);
    if (!textcodec::isValidUtf8(lossy))
        fail("lossy UTF-8 is not UTF-8");
    if (textcodec::isValidUtf8(text) && lossy != text)
        fail("lossy UTF-8 changed valid text");
    const std::string safe = Utils::safeDecodeBase64(text);
    if (safe != text && !textcodec::isValidUtf8(safe))
        fail("safeDecodeBase64 gave malformed UTF-8");
    if (!isFlag(parseFlagFromName(text)) || !isFlag(emojiToCountryCode(text)))
        fail("flag is not two capital letters");
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Product &p = product();
    const std::uint8_t mode = data[0];
    const std::string inner(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::string payload = (mode & 0x08) ? inner : wrap(mode, inner, p);

    const NodeListDecoder decoder(p.settings);
    try {
        const std::string unwrapped = decoder.unwrap(payload);
        const bool exact = (mode & 0x0B) == 0x03 && !(mode & 0x30);
        if (exact && textcodec::isValidUtf8(inner) && unwrapped != inner)
            fail("Base64 + AES layers did not come off");
        // buildServers(payload) is serversFromText(unwrap(payload)); the text
        // is unwrapped once here.
        const std::vector<Server> servers = NodeListDecoder::serversFromText(unwrapped);
        checkServers(unwrapped, servers);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "import fuzzer: exception escaped the import: %s\n", e.what());
        std::abort();
    }
    singleLayers(inner, p);
    return 0;
}
