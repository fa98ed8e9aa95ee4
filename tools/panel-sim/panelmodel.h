#pragma once

#include "payloadlayers.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <set>
#include <string>

namespace panelsim {

struct Request {
    std::string method;                          // "GET", "POST"...
    std::string path;                            // without the leading "/"
    std::map<std::string, std::string> query;    // decoded; the last of repeated keys
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct Reply {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
};

// The panel's accounts, subscriptions and node lists, configured from JSON
// (see README.md), and the answers to the client's requests.
class PanelModel {
public:
    // Throws std::invalid_argument for a configuration it cannot use.
    explicit PanelModel(nlohmann::ordered_json config);

    // "http://127.0.0.1:PORT": the origin of the subscription URLs handed out.
    void setBaseUrl(std::string baseUrl) { _baseUrl = std::move(baseUrl); }

    Reply handle(const Request &request);

    // The verification codes sent so far, by e-mail.
    nlohmann::ordered_json sentCodes() const;

private:
    nlohmann::ordered_json *accountByToken(const std::string &token);
    nlohmann::ordered_json *accountByEmail(const std::string &email);
    nlohmann::ordered_json *subscriptionById(long long id);
    nlohmann::ordered_json *subscriptionByToken(const std::string &token);
    bool owns(const nlohmann::ordered_json &account, long long id) const;

    // The failure of the device headers, if any.
    std::optional<Reply> checkDevice(const Request &request);
    // The signed-in account of a user request, or the 403 answer.
    nlohmann::ordered_json *signedIn(const Request &request, Reply &refusal);

    Reply login(const Request &request);
    Reply registerAccount(const Request &request);
    Reply sendEmailVerify(const Request &request);
    Reply forget(const Request &request);
    Reply userInfo(nlohmann::ordered_json &account);
    Reply getSubscribe(const Request &request, nlohmann::ordered_json &account);
    Reply fetchSubscriptions(nlohmann::ordered_json &account);
    Reply nodeList(const Request &request);

    nlohmann::ordered_json subscriptionObject(const nlohmann::ordered_json &account,
                                              const nlohmann::ordered_json &subscription) const;

    nlohmann::ordered_json _config;
    std::string _baseUrl;
    std::map<std::string, std::string> _codes;                 // e-mail -> code sent
    std::map<std::string, std::set<std::string>> _devices;     // e-mail -> hardware ids seen
    long long _nextId = 1000;
};

Reply jsonReply(int status, const nlohmann::ordered_json &body);
Reply messageReply(int status, const std::string &message);

}
