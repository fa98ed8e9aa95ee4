/*
 * Answers the account panel's HTTP requests from a JSON configuration that the constructor
 * completes with defaults and then keeps as the live state. handle() routes each request by path.
 * In order, it checks the method, then the client's device headers, then (for user endpoints) the
 * sign-in token and the per-account device limit, before reaching one handler per endpoint.
 * Accounts, subscriptions and node lists all live in `_config`, so registering an account or
 * resetting a password changes what later requests see. Verification codes and the hardware ids
 * seen per account are kept beside it, keyed by e-mail.
 */
#include "panelmodel.h"

#include <algorithm>
#include <random>
#include <stdexcept>

namespace panelsim {

using json = nlohmann::ordered_json;

namespace {

// Exactly 32 characters, all of them lower-case hex digits. Upper-case letters are refused.
bool isHwid(const std::string &v)
{
    if (v.size() != 32)
        return false;
    for (char c : v)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}

// Every byte must be in 0x20..0x7E. The final check makes the empty string fail too.
bool isPrintableAscii(const std::string &v)
{
    for (unsigned char c : v)
        if (c < 0x20 || c > 0x7E)
            return false;
    return !v.empty();
}

bool looksLikeEmail(const std::string &v)
{
    const auto at = v.find('@');
    return at != std::string::npos && at > 0 && v.find('.', at) != std::string::npos && v.find(' ') == std::string::npos;
}

// A missing key and a non-string value both come back empty, so a numeric "email" counts as
// absent.
std::string text(const json &body, const char *key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return {};
    return it->get<std::string>();
}

// Only plain digits qualify, so signs and spaces are refused. The 18-character cap keeps
// std::stoll below the long long limit.
std::optional<long long> wholeNumber(const std::string &v)
{
    if (v.empty() || v.size() > 18)
        return std::nullopt;
    for (char c : v)
        if (c < '0' || c > '9')
            return std::nullopt;
    return std::stoll(v);
}

// Header names are stored in lower case, so callers must pass lower-case names.
std::string header(const Request &r, const char *name)
{
    const auto it = r.headers.find(name);
    return it == r.headers.end() ? std::string() : it->second;
}

std::string randomToken()
{
    // Seeded once per process. Each character takes the low four bits of one draw.
    static std::mt19937_64 rng{std::random_device{}()};
    static const char hex[] = "0123456789abcdef";
    std::string t;
    for (int i = 0; i < 32; ++i)
        t.push_back(hex[rng() % 16]);
    return t;
}

// 422 with every field error and the first one as `message`.
Reply validationReply(const json &errors)
{
    json body;
    // The first field added to `errors` gives the message, because ordered_json keeps insertion
    // order. If both e-mail and password are missing, the e-mail's message is used.
    body["message"] = errors.begin().value().front();
    body["errors"] = errors;
    return jsonReply(422, body);
}

}

Reply jsonReply(int status, const json &body)
{
    return Reply{status, "application/json", body.dump()};
}

Reply messageReply(int status, const std::string &message)
{
    return jsonReply(status, json{{"message", message}});
}

PanelModel::PanelModel(json config)
    : _config(std::move(config))
{
    if (!_config.is_object())
        throw std::invalid_argument("the configuration is a JSON object");
    // A missing list becomes an empty array, but a present non-array is rejected.
    for (const char *key : {"accounts", "subscriptions"}) {
        if (!_config.contains(key))
            _config[key] = json::array();
        if (!_config[key].is_array())
            throw std::invalid_argument(std::string(key) + " must be an array");
    }
    if (!_config.contains("nodeLists"))
        _config["nodeLists"] = json::object();
    if (!_config.contains("appUpdate"))
        _config["appUpdate"] = json::array();
    if (!_config.contains("ip"))
        _config["ip"] = json{{"ip", "203.0.113.7"}, {"city", "Hanoi"}, {"country", "VN"}};
    for (auto &account : _config["accounts"]) {
        if (!account.is_object() || !account.contains("email") || !account.contains("password"))
            throw std::invalid_argument("an account needs email and password");
        // Accounts without a token or id get generated ones. Ids count up from `_nextId`, which
        // starts at 1000.
        if (!account.contains("token"))
            account["token"] = randomToken();
        if (!account.contains("id"))
            account["id"] = _nextId++;
        if (!account.contains("subscriptions"))
            account["subscriptions"] = json::array();
    }
    for (auto &sub : _config["subscriptions"]) {
        if (!sub.is_object() || !sub.contains("id"))
            throw std::invalid_argument("a subscription needs an id");
        if (!sub.contains("token"))
            sub["token"] = randomToken();
    }
    if (_config.contains("payloadPassword") && _config.contains("hiddenTextTable"))
        PayloadLayers(_config["payloadPassword"].get<std::string>(), _config["hiddenTextTable"].get<std::string>());
}

json *PanelModel::accountByToken(const std::string &token)
{
    // An empty token never matches, so a request without a token finds no account.
    for (auto &a : _config["accounts"])
        if (!token.empty() && a["token"] == token)
            return &a;
    return nullptr;
}

json *PanelModel::accountByEmail(const std::string &email)
{
    // E-mail comparison is exact and case-sensitive.
    for (auto &a : _config["accounts"])
        if (a["email"] == email)
            return &a;
    return nullptr;
}

json *PanelModel::subscriptionById(long long id)
{
    // Subscriptions whose id is not an integer are never found by id.
    for (auto &s : _config["subscriptions"])
        if (s["id"].is_number_integer() && s["id"].get<long long>() == id)
            return &s;
    return nullptr;
}

json *PanelModel::subscriptionByToken(const std::string &token)
{
    for (auto &s : _config["subscriptions"])
        if (!token.empty() && s["token"] == token)
            return &s;
    return nullptr;
}

bool PanelModel::owns(const json &account, long long id) const
{
    // An account owns a subscription when the subscription's id is listed in the account's own
    // "subscriptions" array.
    for (const auto &s : account["subscriptions"])
        if (s.is_number_integer() && s.get<long long>() == id)
            return true;
    return false;
}

std::optional<Reply> PanelModel::checkDevice(const Request &request)
{
    // The user agent must equal this value exactly; it defaults to "Tovana", and an empty
    // configured value turns the check off.
    const std::string agent = _config.value("requireUserAgent", std::string("Tovana"));
    if (!agent.empty() && header(request, "user-agent") != agent)
        return messageReply(403, "Unsupported client");
    if (_config.value("requireDeviceHeaders", true)) {
        if (!isHwid(header(request, "x-hwid")) || !isPrintableAscii(header(request, "x-device")))
            return messageReply(403, "Invalid device");
    }
    return std::nullopt;
}

json *PanelModel::signedIn(const Request &request, Reply &refusal)
{
    const std::string auth = header(request, "authorization");
    const auto q = request.query.find("auth_data");
    const std::string queryToken = q == request.query.end() ? std::string() : q->second;
    // The Authorization header and the `auth_data` query must carry the same token. When both are
    // empty, the empty-token rule still refuses them.
    json *account = auth == queryToken ? accountByToken(auth) : nullptr;
    if (!account) {
        refusal = messageReply(403, "Not logged in or the session has expired");
        return nullptr;
    }
    const long long limit = account->value("deviceLimit", 0LL);
    // Keyed by e-mail, and operator[] creates an empty set on the first request.
    auto &seen = _devices[(*account)["email"].get<std::string>()];
    const std::string hwid = header(request, "x-hwid");
    // With a limit of 2 and hardware ids A and B already seen, C is refused while A is still
    // accepted. A request with no hardware id escapes the limit and is not recorded.
    if (limit > 0 && !hwid.empty() && !seen.count(hwid) && (long long)seen.size() >= limit) {
        refusal = messageReply(403, "Too many devices on this account");
        return nullptr;
    }
    if (!hwid.empty())
        seen.insert(hwid);
    return account;
}

Reply PanelModel::handle(const Request &request)
{
    const std::string &p = request.path;
    // These two answer any method without device or sign-in checks.
    if (p == "generate_204")
        return Reply{204, "", ""};
    if (p == "ip")
        return jsonReply(200, _config["ip"]);

    const bool post = request.method == "POST";
    const bool get = request.method == "GET";
    const bool known = p == "api/v3/passport/auth/login" || p == "api/v3/passport/auth/register"
        || p == "api/v3/passport/comm/sendEmailVerify" || p == "api/v3/passport/auth/forget"
        || p == "api/v3/user/info" || p == "api/v3/user/getSubscribe" || p == "api/v3/user/subscription/fetch"
        || p == "app_update" || p == "api/v1/client/subscribe";
    // An unknown path gets 404 before its method is looked at, and a wrong method gets 405 before
    // the device headers are checked.
    if (!known)
        return messageReply(404, "Not Found");
    // The passport endpoints take POST; every other known endpoint takes GET.
    const bool wantsPost = p.rfind("api/v3/passport/", 0) == 0;
    if ((wantsPost && !post) || (!wantsPost && !get))
        return messageReply(405, "Method Not Allowed");

    if (auto refused = checkDevice(request))
        return *refused;

    if (p == "api/v3/passport/auth/login")
        return login(request);
    if (p == "api/v3/passport/auth/register")
        return registerAccount(request);
    if (p == "api/v3/passport/comm/sendEmailVerify")
        return sendEmailVerify(request);
    if (p == "api/v3/passport/auth/forget")
        return forget(request);
    if (p == "app_update")
        return jsonReply(200, _config["appUpdate"]);
    if (p == "api/v1/client/subscribe")
        return nodeList(request);

    // Only the three user endpoints reach here, so the fall-through at the end serves
    // "subscription/fetch".
    Reply refusal;
    json *account = signedIn(request, refusal);
    if (!account)
        return refusal;
    if (p == "api/v3/user/info")
        return userInfo(*account);
    if (p == "api/v3/user/getSubscribe")
        return getSubscribe(request, *account);
    return fetchSubscriptions(*account);
}

Reply PanelModel::login(const Request &request)
{
    // Parsing without exceptions yields a discarded value, which is not an object, so bad JSON
    // gets 400.
    const json body = json::parse(request.body, nullptr, false);
    if (!body.is_object())
        return messageReply(400, "Invalid request body");
    json errors = json::object();
    if (text(body, "email").empty())
        errors["email"] = json::array({"The email field is required."});
    if (text(body, "password").empty())
        errors["password"] = json::array({"The password field is required."});
    if (!errors.empty())
        return validationReply(errors);
    json *account = accountByEmail(text(body, "email"));
    if (!account || (*account)["password"] != text(body, "password"))
        return messageReply(400, "Incorrect email or password");
    Reply refusal;
    // Runs the sign-in check with the account's own token in both places. Login therefore records
    // the hardware id and enforces the device limit before handing out the token.
    Request asUser = request;
    asUser.headers["authorization"] = (*account)["token"].get<std::string>();
    asUser.query["auth_data"] = (*account)["token"].get<std::string>();
    if (!signedIn(asUser, refusal))
        return refusal;
    return jsonReply(200, json{{"data", {{"token", (*account)["token"]}, {"is_admin", 0}, {"auth_data", (*account)["token"]}}}});
}

Reply PanelModel::registerAccount(const Request &request)
{
    const json body = json::parse(request.body, nullptr, false);
    if (!body.is_object())
        return messageReply(400, "Invalid request body");
    json errors = json::object();
    const std::string email = text(body, "email");
    const std::string password = text(body, "password");
    // Only one e-mail error is reported, chosen in this order: missing, malformed, already
    // registered.
    if (email.empty())
        errors["email"] = json::array({"The email field is required."});
    else if (!looksLikeEmail(email))
        errors["email"] = json::array({"The email must be a valid email address."});
    else if (accountByEmail(email))
        errors["email"] = json::array({"This email has already been registered."});
    if (password.size() < 8)
        errors["password"] = json::array({"The password must be at least 8 characters."});
    const auto &invites = _config.value("inviteCodes", json::array());
    const std::string invite = text(body, "invite_code");
    // An invite code is checked only when one is given and the configuration lists some.
    if (!invite.empty() && !invites.empty() && std::find(invites.begin(), invites.end(), json(invite)) == invites.end())
        errors["invite_code"] = json::array({"The invite code is invalid."});
    // Only the presence of these fields matters; their values, including the e-mail code, are
    // never compared.
    if (!body.contains("email_code") || !body.contains("recaptcha_data"))
        errors["email_code"] = json::array({"The email_code and recaptcha_data fields must be present."});
    if (!errors.empty())
        return validationReply(errors);
    // The new account has no subscriptions and takes the next generated id.
    json account{{"email", email}, {"password", password}, {"token", randomToken()}, {"id", _nextId++},
                 {"subscriptions", json::array()}};
    _config["accounts"].push_back(account);
    return jsonReply(200, json{{"data", {{"token", account["token"]}, {"is_admin", 0}, {"auth_data", account["token"]}}}});
}

Reply PanelModel::sendEmailVerify(const Request &request)
{
    const json body = json::parse(request.body, nullptr, false);
    if (!body.is_object())
        return messageReply(400, "Invalid request body");
    const std::string email = text(body, "email");
    if (!looksLikeEmail(email))
        return validationReply(json{{"email", json::array({"The email must be a valid email address."})}});
    // Records the configured code, "123456" by default, for that address. A later request for the
    // same address replaces it.
    _codes[email] = _config.value("emailCode", std::string("123456"));
    return jsonReply(200, json{{"data", true}});
}

Reply PanelModel::forget(const Request &request)
{
    const json body = json::parse(request.body, nullptr, false);
    if (!body.is_object())
        return messageReply(400, "Invalid request body");
    json errors = json::object();
    const std::string email = text(body, "email");
    const std::string code = text(body, "email_code");
    const std::string password = text(body, "password");
    if (email.empty())
        errors["email"] = json::array({"The email field is required."});
    if (password.size() < 8)
        errors["password"] = json::array({"The password must be at least 8 characters."});
    if (code.empty())
        errors["email_code"] = json::array({"The email code field is required."});
    if (!errors.empty())
        return validationReply(errors);
    json *account = accountByEmail(email);
    if (!account)
        return messageReply(400, "This email is not registered in the system");
    const auto sent = _codes.find(email);
    // The code must match the one recorded for that exact address. Erasing it after success makes
    // each code good for one reset.
    if (sent == _codes.end() || sent->second != code)
        return messageReply(400, "Incorrect email verification code");
    (*account)["password"] = password;
    _codes.erase(sent);
    return jsonReply(200, json{{"data", true}});
}

Reply PanelModel::userInfo(json &account)
{
    json data;
    data["email"] = account["email"];
    data["id"] = account["id"];
    // The reply is null when the account has no "activeSubscription".
    data["subscription_id"] = account.value("activeSubscription", json());
    return jsonReply(200, json{{"data", data}});
}

json PanelModel::subscriptionObject(const json &account, const json &sub) const
{
    json data;
    data["id"] = sub["id"];
    data["subscription_id"] = sub["id"];
    data["user_id"] = account["id"];
    data["email"] = account["email"];
    data["plan_id"] = sub.value("plan_id", json());
    data["plan"] = sub.value("plan", json());
    data["token"] = sub["token"];
    data["expired_at"] = sub.value("expired_at", json());
    // Traffic counters default to 0; other missing fields come out as null.
    data["u"] = sub.value("u", json(0));
    data["d"] = sub.value("d", json(0));
    data["transfer_enable"] = sub.value("transfer_enable", json(0));
    data["device_limit"] = sub.value("device_limit", json());
    // The origin is empty until setBaseUrl is called, which leaves a path-only URL.
    data["subscribe_url"] = _baseUrl + "/api/v1/client/subscribe?token=" + sub["token"].get<std::string>();
    return data;
}

Reply PanelModel::getSubscribe(const Request &request, json &account)
{
    std::optional<long long> id;
    const auto q = request.query.find("subscription_id");
    // An explicit `subscription_id` query takes precedence over the account's active subscription.
    // A value like "abc" gets 422.
    if (q != request.query.end()) {
        id = wholeNumber(q->second);
        if (!id)
            return validationReply(json{{"subscription_id", json::array({"The subscription id must be an integer."})}});
    } else if (account.contains("activeSubscription") && account["activeSubscription"].is_number_integer()) {
        id = account["activeSubscription"].get<long long>();
    }
    // Having no subscription is not an error: the reply is 200 with a null plan.
    if (!id) {
        json data{{"plan", nullptr}, {"email", account["email"]}, {"user_id", account["id"]}};
        return jsonReply(200, json{{"data", data}});
    }
    json *sub = subscriptionById(*id);
    // An unknown id and an id the account does not own get the same answer.
    if (!sub || !owns(account, *id))
        return messageReply(400, "This subscription does not exist");
    return jsonReply(200, json{{"data", subscriptionObject(account, *sub)}});
}

Reply PanelModel::fetchSubscriptions(json &account)
{
    json list = json::array();
    for (const auto &id : account["subscriptions"]) {
        const json *sub = id.is_number_integer() ? subscriptionById(id.get<long long>()) : nullptr;
        // Ids that are not integers, or that name no configured subscription, are skipped
        // silently.
        if (!sub)
            continue;
        json entry;
        entry["id"] = (*sub)["id"];
        for (const char *key : {"plan_id", "plan", "transfer_enable", "device_limit", "expired_at"})
            if (sub->contains(key))
                entry[key] = (*sub)[key];
        list.push_back(entry);
    }
    return jsonReply(200, json{{"data", list}});
}

Reply PanelModel::nodeList(const Request &request)
{
    const auto q = request.query.find("token");
    json *sub = subscriptionByToken(q == request.query.end() ? std::string() : q->second);
    if (!sub)
        return messageReply(403, "Invalid subscription token");
    // The subscription names its node list, and "default" is used when it names none.
    std::string name = sub->value("nodes", std::string("default"));
    const json &lists = _config["nodeLists"];
    if (!lists.contains(name))
        return messageReply(404, "Node list not found");
    const json &nodes = lists[name];
    std::string plain;
    if (nodes.is_string()) {
        plain = nodes.get<std::string>();
    } else {
        // An array of lines is joined with newlines: ["a","b"] becomes "a\nb".
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (i)
                plain += '\n';
            plain += nodes[i].get<std::string>();
        }
    }
    // A `format` query overrides the subscription's format, which defaults to "hidden".
    std::string formatName = sub->value("format", std::string("hidden"));
    const auto f = request.query.find("format");
    if (f != request.query.end())
        formatName = f->second;
    NodeFormat format;
    if (!parseNodeFormat(formatName, format))
        return messageReply(400, "Unknown format");
    try {
        const PayloadLayers layers(_config.value("payloadPassword", std::string()),
                                   _config.value("hiddenTextTable", std::string()));
        return Reply{200, "text/plain; charset=utf-8", layers.wrap(plain, format)};
    } catch (const std::exception &e) {
        // Any exception from wrapping becomes a 500 whose message carries the exception text.
        return messageReply(500, std::string("Simulator cannot wrap the node list: ") + e.what());
    }
}

json PanelModel::sentCodes() const
{
    json out = json::object();
    // The map is ordered, so the e-mail keys come out sorted.
    for (const auto &[email, code] : _codes)
        out[email] = code;
    return out;
}

}
