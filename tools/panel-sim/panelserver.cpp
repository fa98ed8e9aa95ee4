/*
 * Serves the simulated panel over HTTP on the loopback interface. Each incoming request is turned
 * into a plain Request, and paths beginning with "_sim/" go to the control handler only if the
 * Host and token checks pass. Every other request is appended to a bounded log and then checked
 * against the fault plan; a matching fault decides the response, otherwise the PanelModel answers.
 * Control calls can replace the model, add or clear faults, read or clear the log, and reset
 * everything to the configuration given at construction. The model's base URL and the Host check
 * both use the port stored by start.
 */
#include "panelserver.h"

#include <QRandomGenerator>

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QUrlQuery>

#include <iostream>

namespace panelsim {

using json = nlohmann::ordered_json;

namespace {

// Once the log holds this many entries, the oldest is dropped before each new one, so a long run
// keeps the log bounded.
constexpr std::size_t kMaxLoggedRequests = 2000;
// Bodies longer than this are logged only up to this many bytes; the request passed to the model
// still carries the whole body.
constexpr std::size_t kMaxLoggedBody = 4096;

// Default body of the Html fault, sent with status 200 unless the fault gives its own status.
const char kHtmlPage[] =
    "<!DOCTYPE html>\n<html><head><title>502 Bad Gateway</title></head>"
    "<body><h1>502 Bad Gateway</h1><p>The panel is down for maintenance.</p></body></html>\n";

// Maps Qt's method enum to the upper-case name that the log and the control checks compare
// against; any method not listed becomes "OTHER".
std::string methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
    }
}

// Copies what the model and the control checks need out of the Qt request. Every leading slash is
// stripped, so "/_sim/reset" and "//_sim/reset" both become "_sim/reset". Header names are
// lower-cased so lookups such as "host" match whatever case the client sent, and a repeated header
// or query key keeps its last value.
Request toRequest(const QHttpServerRequest &r)
{
    Request out;
    out.method = methodName(r.method());
    out.path = r.url().path().toStdString();
    while (!out.path.empty() && out.path.front() == '/')
        out.path.erase(0, 1);
    for (const auto &[key, value] : r.query().queryItems(QUrl::FullyDecoded))
        out.query[key.toStdString()] = value.toStdString();
    for (const auto &[name, value] : r.headers())
        out.headers[name.toLower().toStdString()] = value.toStdString();
    out.body = r.body().toStdString();
    return out;
}

// Casts the number straight to Qt's enum, so a Reply or Fault can use any code, not only the named
// ones.
QHttpServerResponder::StatusCode statusOf(int status)
{
    return static_cast<QHttpServerResponder::StatusCode>(status);
}

}

// _initialConfig keeps a copy for _sim/reset before the argument is moved into the model.
PanelServer::PanelServer(json config, QObject *parent)
    : QAbstractHttpServer(parent)
    , _initialConfig(config)
    , _model(std::make_unique<PanelModel>(std::move(config)))
{
    // The token is 16 bytes from the system generator, filled as four 32-bit words and hex-encoded
    // to 32 characters.
    QByteArray random(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    _controlToken = random.toHex().toStdString();
    // Faults listed in the configuration's "faults" array are armed before any request arrives.
    if (_initialConfig.contains("faults")) {
        for (const auto &f : _initialConfig["faults"])
            _faults.add(Fault::fromJson(f));
    }
}

// Binds the loopback address only. The port listen returns, 0 on failure, is stored and used both
// for the model's base URL and for the Host check.
quint16 PanelServer::start(quint16 port)
{
    _port = listen(QHostAddress::LocalHost, port);
    _model->setBaseUrl("http://127.0.0.1:" + std::to_string(_port));
    return _port;
}

// The Host header and the token must both be present, and the token must match exactly. The Host
// must then be one of the loopback names, either bare or with this server's port. Example: with
// port 8123, "localhost:8123" and "[::1]" pass, while "localhost:9000" does not.
bool PanelServer::controlAllowed(const Request &request) const
{
    const auto host = request.headers.find("host");
    const auto token = request.headers.find("x-sim-token");
    if (host == request.headers.end() || token == request.headers.end() || token->second != _controlToken)
        return false;
    const std::string port = ":" + std::to_string(_port);
    for (const std::string name : {"127.0.0.1", "localhost", "[::1]"}) {
        if (host->second == name || host->second == name + port)
            return true;
    }
    return false;
}

void PanelServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    answer(request, socket, messageReply(404, "Not Found"));
}

bool PanelServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Control requests are answered before logging, so they never appear in the request log and no
    // fault ever applies to them.
    Request r = toRequest(request);
    if (r.path.rfind("_sim/", 0) == 0) {
        answer(request, socket, controlAllowed(r) ? control(r) : messageReply(403, "Forbidden"));
        return true;
    }

    // Every other request is logged before the fault lookup, so a faulted request still shows in
    // _sim/requests.
    json entry;
    entry["method"] = r.method;
    entry["path"] = r.path;
    entry["query"] = r.query;
    entry["headers"] = r.headers;
    entry["body"] = r.body.size() > kMaxLoggedBody ? r.body.substr(0, kMaxLoggedBody) : r.body;
    // Dropping the front entry keeps the log oldest first and no longer than kMaxLoggedRequests.
    if (_requests.size() >= kMaxLoggedRequests)
        _requests.erase(_requests.begin());
    _requests.push_back(std::move(entry));

    // A fault from the plan for this path replaces the model's answer entirely, and the model
    // never sees the request.
    if (auto fault = _faults.take(r.path)) {
        answerFault(request, socket, *fault);
        return true;
    }
    answer(request, socket, _model->handle(r));
    return true;
}

// A reply with neither a body nor a content type is written as a bare status; any other reply goes
// out with its body, type and status.
void PanelServer::answer(const QHttpServerRequest &request, QTcpSocket *socket, const Reply &reply)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    if (reply.body.empty() && reply.contentType.empty()) {
        responder.write(statusOf(reply.status));
        return;
    }
    responder.write(QByteArray::fromStdString(reply.body), QByteArray::fromStdString(reply.contentType),
                    statusOf(reply.status));
}

void PanelServer::answerFault(const QHttpServerRequest &request, QTcpSocket *socket, const Fault &fault)
{
    // The fault's own status and content type win when set. A status of 0 or an empty type falls
    // back to the mode's default, passed in as `own`.
    auto status = [&](int own) { return fault.status ? fault.status : own; };
    auto type = [&](const char *own) { return fault.contentType.empty() ? std::string(own) : fault.contentType; };
    switch (fault.mode) {
    // Forbidden, ServerError, Html and Body each send one complete reply, using the fault's body
    // when given and a default otherwise.
    case Fault::Mode::Forbidden:
        answer(request, socket, Reply{status(403), type("application/json"),
                                      fault.body.value_or(json{{"message", "Forbidden: this device is not allowed"}}.dump())});
        return;
    case Fault::Mode::ServerError: {
        json body;
        body["message"] = "The given data was invalid.";
        // The default ServerError body is a validation-style object with a message and per-field
        // error lists, sent with status 500 unless the fault overrides it.
        body["errors"] = json{{"email", {"The email is not valid.", "The email is taken."}},
                              {"password", {"The password is too short."}}};
        answer(request, socket, Reply{status(500), type("application/json"), fault.body.value_or(body.dump())});
        return;
    }
    case Fault::Mode::Html:
        answer(request, socket, Reply{status(200), type("text/html; charset=utf-8"), fault.body.value_or(kHtmlPage)});
        return;
    case Fault::Mode::Body:
        answer(request, socket, Reply{status(200), type("text/plain; charset=utf-8"), fault.body.value_or("")});
        return;
    // Builds exactly fault.size bytes: whole 64-byte lines while they fit, then an 'x' tail.
    // Example: size 150 gives two lines (128 bytes) plus 22 'x'.
    case Fault::Mode::Large: {
        // Lines of printable text that are not share links.
        std::string body;
        body.reserve(std::size_t(fault.size));
        const std::string line = "not-a-node-" + std::string(52, 'x') + "\n";
        while (body.size() + line.size() <= std::size_t(fault.size))
            body += line;
        body.resize(std::size_t(fault.size), 'x');
        answer(request, socket, Reply{status(200), type("text/plain; charset=utf-8"), std::move(body)});
        return;
    }
    // Writes the headers by hand so Content-Length promises 1000 bytes more than are sent, then
    // disconnects after the partial body. The client sees the connection end in the middle of the
    // body.
    case Fault::Mode::Truncated: {
        const std::string body = fault.body.value_or("vless://00000000-0000-0000-0000-000000000000@127.0.0.1:443#cut");
        QHttpServerResponder responder = makeResponder(request, socket);
        responder.writeStatusLine(statusOf(status(200)));
        responder.writeHeader("Content-Type", QByteArray::fromStdString(type("text/plain; charset=utf-8")));
        responder.writeHeader("Content-Length", QByteArray::number(qulonglong(body.size() + 1000)));
        responder.writeBody(body.data(), qint64(body.size()));
        // The flush pushes the partial body out first. The disconnect is queued, so it runs only
        // after this handler has returned to the event loop.
        socket->flush();
        QMetaObject::invokeMethod(socket, &QTcpSocket::disconnectFromHost, Qt::QueuedConnection);
        return;
    }
    // Close aborts the connection with no response at all; the abort is queued past this call.
    case Fault::Mode::Close:
        QMetaObject::invokeMethod(socket, &QTcpSocket::abort, Qt::QueuedConnection);
        return;
    // Timeout writes nothing and keeps the socket in _held. The QPointer turns null if the socket
    // is deleted, and _sim/reset aborts whatever sockets remain.
    case Fault::Mode::Timeout:
        _held.emplace_back(socket);
        return;
    }
}

// Dispatches on the path and, for some endpoints, on the method. An exception from JSON parsing or
// Fault::fromJson becomes a 400 carrying its message, and any unmatched path or method gets a 404.
Reply PanelServer::control(const Request &r)
{
    try {
        if (r.path == "_sim/requests" && r.method == "GET")
            return jsonReply(200, _requests);
        if (r.path == "_sim/requests/clear") {
            _requests = json::array();
            return jsonReply(200, json{{"ok", true}});
        }
        // The body may be a single fault object or an array of them; array entries are added in
        // order.
        if (r.path == "_sim/faults" && r.method == "POST") {
            const json body = json::parse(r.body);
            if (body.is_array())
                for (const auto &f : body)
                    _faults.add(Fault::fromJson(f));
            else
                _faults.add(Fault::fromJson(body));
            return jsonReply(200, json{{"ok", true}});
        }
        if (r.path == "_sim/faults/clear") {
            _faults.clear();
            return jsonReply(200, json{{"ok", true}});
        }
        // The new model is built and given its base URL before it replaces the old one, so a body
        // that fails to parse leaves the current model in place.
        if (r.path == "_sim/config" && r.method == "POST") {
            auto model = std::make_unique<PanelModel>(json::parse(r.body));
            model->setBaseUrl("http://127.0.0.1:" + std::to_string(_port));
            _model = std::move(model);
            return jsonReply(200, json{{"ok", true}});
        }
        // Reset rebuilds the start-up model and clears every fault, including those armed from the
        // configuration at construction, and also empties the request log.
        if (r.path == "_sim/reset") {
            _model = std::make_unique<PanelModel>(_initialConfig);
            _model->setBaseUrl("http://127.0.0.1:" + std::to_string(_port));
            _faults.clear();
            _requests = json::array();
            // Held connections are aborted, so clients waiting on a Timeout fault see their
            // connection end.
            for (auto &socket : _held)
                if (socket)
                    socket->abort();
            _held.clear();
            return jsonReply(200, json{{"ok", true}});
        }
        if (r.path == "_sim/codes" && r.method == "GET")
            return jsonReply(200, _model->sentCodes());
    } catch (const std::exception &e) {
        return messageReply(400, e.what());
    }
    return messageReply(404, "Unknown control endpoint");
}

}
