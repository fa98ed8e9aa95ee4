#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace panelsim {

// Runs bin/panel-sim as a child process for tests and demos: starts it on a
// free port of 127.0.0.1, reads the port it prints (bounded wait) and talks to
// its control endpoints with short blocking requests.
class PanelSimProcess {
public:
    PanelSimProcess();
    ~PanelSimProcess();
    PanelSimProcess(const PanelSimProcess &) = delete;
    PanelSimProcess &operator=(const PanelSimProcess &) = delete;

    // The simulator binary: $TOVANA_BINARY_DIR/bin/panel-sim, else the one this build made.
    static QString defaultBinary();

    // Starts the simulator with `config`. False (with error()) when it does not
    // report its port within `timeout`.
    bool start(const nlohmann::ordered_json &config,
               std::chrono::milliseconds timeout = std::chrono::seconds(10),
               QString binary = {});
    void stop();
    bool isRunning() const;

    quint16 port() const { return _port; }
    // What the control endpoints require in X-Sim-Token (sent by the calls below).
    const std::string &controlToken() const { return _token; }
    // "http://127.0.0.1:PORT"
    QString baseUrl() const;
    QString error() const { return _error; }

    // One request to the simulator; the answer's status and body. Status 0
    // when it did not answer within `timeout`.
    struct Answer {
        int status = 0;
        std::string body;
    };
    // `headers` are extra "Name: value" lines.
    Answer request(const std::string &method, const std::string &path, const std::string &body = {},
                   const std::vector<std::string> &headers = {},
                   std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // Control endpoints. Each throws std::runtime_error when the simulator refuses.
    void addFault(const nlohmann::ordered_json &fault) const;
    void clearFaults() const;
    void setConfig(const nlohmann::ordered_json &config) const;
    void reset() const;
    // Every request received since the last clear, oldest first.
    nlohmann::ordered_json requests() const;
    void clearRequests() const;
    nlohmann::ordered_json sentCodes() const;

private:
    nlohmann::ordered_json controlJson(const std::string &method, const std::string &path,
                                       const std::string &body = {}) const;

    std::unique_ptr<QProcess> _process;
    QTemporaryDir _dir;
    quint16 _port = 0;
    // What the control endpoints require (X-Sim-Token), as the simulator told it.
    std::string _token;
    QString _error;
};

}
