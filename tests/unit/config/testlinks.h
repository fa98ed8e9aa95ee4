/*
 * Builds share links for five protocols around a given host, with fixed credentials and ports.
 * VMess wraps a JSON body in base64 and puts the host in its address, host and sni fields. The
 * URL-style links put the host in the authority; VLESS and Trojan also repeat it in the query.
 * Each link carries a name or tag after the # sign.
 */
#pragma once

#include <QByteArray>

#include <string>

// Share links of the kinds the builder is fed with, written the way panels hand them out.
namespace testlinks {

inline std::string base64(const std::string &text)
{
    return QByteArray::fromStdString(text).toBase64().toStdString();
}

inline std::string vmess(const std::string &host, const std::string &name = "VMess WS",
                         const std::string &net = "ws", const std::string &tls = "tls")
{
    return "vmess://"
        + base64(R"({"v":"2","ps":")" + name + R"(","add":")" + host
                 + R"(","port":"443","id":"6f1d3b5a-2c4e-4f80-9a1b-3c5d7e9f1a2b","aid":"0","scy":"auto","net":")"
                 + net + R"(","type":"none","host":")" + host + R"(","path":"/vm","tls":")" + tls
                 + R"(","sni":")" + host + R"("})");
}

inline std::string vless(const std::string &host, const std::string &name = "VLESS")
{
    return "vless://0a7c6e4d-8b2f-4c1a-9e3d-5f6a7b8c9d0e@" + host
        + ":443?type=ws&security=tls&path=%2Fws&host=" + host + "&sni=" + host + "#" + name;
}

inline std::string trojan(const std::string &host, const std::string &name = "Trojan")
{
    return "trojan://s3cr3t-pass@" + host + ":443?security=tls&type=tcp&sni=" + host + "#" + name;
}

inline std::string shadowsocks(const std::string &host, const std::string &name = "SS")
{
    // aes-128-gcm:ss-password
    return "ss://YWVzLTEyOC1nY206c3MtcGFzc3dvcmQ@" + host + ":8388#" + name;
}

inline std::string wireguard(const std::string &host, int port = 51820)
{
    return "wireguard://cHJpdmF0ZS1rZXk%3D@" + host + ":" + std::to_string(port)
        + "?publickey=cHVibGljLWtleQ%3D%3D&address=10.0.0.2%2F32#WG";
}

}
