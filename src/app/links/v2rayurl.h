#pragma once

#include "links/jsonsection.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

namespace tovana {

// One share link (vmess://, vless://, trojan://, ss://, socks://, http://,
// wireguard://, hysteria://, hysteria2://) and the Xray configuration it yields.
//
// A kind's constructor does all the parsing and throws InvalidArgument (whose
// message begins with "url is invalid") for a rejected link; decoder failures
// (Base64, UTF-8) arrive as FormatError. The getters below never throw, except
// remark() of a URI kind whose fragment does not decode to UTF-8 (FormatError).
//
// The section fields are public: the configuration builder replaces log, dns
// and routing and adjusts socksInbound before asking for the full configuration.
class V2RayURL {
public:
    virtual ~V2RayURL();

    V2RayURL(const V2RayURL &) = default;
    V2RayURL &operator=(const V2RayURL &) = default;

    // The link text exactly as given to the constructor.
    const std::string &url() const;

    virtual std::string remark() const = 0;
    virtual std::string address() const = 0;
    virtual int port() const = 0;
    // The proxy outbound, tag "proxy" (may hold nulls; removeNulls cleans it).
    virtual nlohmann::ordered_json outbound1() const = 0;
    // outbound1() for a caller that drops the link afterwards: what the link
    // holds moves into the outbound instead of being copied, and
    // streamSetting is spent (it reads as null). The result is equal to what
    // outbound1() would have returned.
    virtual nlohmann::ordered_json takeOutbound1();
    // Text map read by allowInsecure(); empty unless a kind says otherwise.
    virtual std::map<std::string, std::string> qMap() const;

    // True when qMap() holds "insecure" = "1" or "true" (any letter case).
    bool allowInsecure() const;

    // The whole configuration: stats, policy, log, inbounds, outbounds, dns, routing.
    nlohmann::ordered_json fullConfiguration() const;
    // removeNulls(fullConfiguration()), built without the nulls in the first place.
    nlohmann::ordered_json fullConfigurationWithoutNulls() const;
    // fullConfiguration() without nulls, as JSON text indented by two spaces.
    std::string getFullConfiguration() const;

    // A copy of the value with every null removed from objects and arrays, recursively.
    static nlohmann::ordered_json removeNulls(const nlohmann::ordered_json &value);
    // The same in place: nothing left is copied, only moved.
    static void removeNullsInPlace(nlohmann::ordered_json &value);

    // Fills the transport part of streamSetting; returns the effective host ("" when none).
    std::string populateTransportSettings(const std::string &type,
                                          const std::optional<std::string> &headerType = std::nullopt,
                                          const std::optional<std::string> &host = std::nullopt,
                                          const std::optional<std::string> &path = std::nullopt,
                                          const std::optional<std::string> &seed = std::nullopt,
                                          const std::optional<std::string> &quicSecurity = std::nullopt,
                                          const std::optional<std::string> &key = std::nullopt,
                                          const std::optional<std::string> &mode = std::nullopt,
                                          const std::optional<std::string> &serviceName = std::nullopt);

    // Fills the security part (tlsSettings or realitySettings) of streamSetting.
    void populateTlsSettings(const std::optional<std::string> &security,
                             const std::optional<std::string> &sni = std::nullopt,
                             const std::optional<std::string> &fingerprint = std::nullopt,
                             const std::optional<std::string> &alpn = std::nullopt,
                             bool allowInsecure = false,
                             const std::optional<std::string> &pinnedPeerCertSha256 = std::nullopt,
                             const std::optional<std::string> &publicKey = std::nullopt,
                             const std::optional<std::string> &shortId = std::nullopt,
                             const std::optional<std::string> &spiderX = std::nullopt);

    // The "streamSettings" object shared by the VMess, VLESS, Trojan and Shadowsocks outbounds.
    nlohmann::ordered_json commonStreamSettings() const;
    // The same, moving the settings objects out of streamSetting (which is spent).
    nlohmann::ordered_json takeCommonStreamSettings();

    // Configuration sections, in declaration order. Each reads the fixed
    // default shared by every link until it is changed or replaced.
    JsonSection httpInbound;
    JsonSection socksInbound;
    JsonSection log;
    JsonSection directOutbound;
    JsonSection blackholeOutbound;
    JsonSection dns;
    JsonSection routing;
    JsonSection streamSetting;

protected:
    explicit V2RayURL(std::string url);

    // The proxy outbound of the kinds that carry the common stream settings:
    // "tag", "protocol", "settings" (one server under listKey: "vnext" or
    // "servers"), "streamSettings", "proxySettings", "sendThrough".
    static nlohmann::ordered_json streamOutbound(const char *protocol, const char *listKey,
                                                 nlohmann::ordered_json server,
                                                 nlohmann::ordered_json streamSettings);

private:
    std::string _url;
};

}
