#pragma once

#include "faultplan.h"
#include "panelmodel.h"

#include <QAbstractHttpServer>
#include <QPointer>
#include <QTcpSocket>

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace panelsim {

// The HTTP side of the simulator: records every request, applies the fault
// plan, and hands the rest to the PanelModel. Control endpoints under
// "/_sim/" change the configuration and the faults and show what was
// received (see README.md); they answer only a request addressed to the
// loopback address that carries this run's control token (X-Sim-Token).
class PanelServer : public QAbstractHttpServer {
public:
    explicit PanelServer(nlohmann::ordered_json config, QObject *parent = nullptr);

    // Listens on 127.0.0.1 only; 0 picks a free port. Returns the port, 0 on failure.
    quint16 start(quint16 port);
    // The control endpoints' token: random for each server, told only to
    // whoever started the process (on its standard output).
    const std::string &controlToken() const { return _controlToken; }
    // Whether a request may use the control endpoints: its Host is the
    // loopback address (or "localhost"), with or without this port, and it
    // carries the token.
    bool controlAllowed(const Request &request) const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void answer(const QHttpServerRequest &request, QTcpSocket *socket, const Reply &reply);
    void answerFault(const QHttpServerRequest &request, QTcpSocket *socket, const Fault &fault);
    Reply control(const Request &request);

    nlohmann::ordered_json _initialConfig;
    std::unique_ptr<PanelModel> _model;
    FaultPlan _faults;
    nlohmann::ordered_json _requests = nlohmann::ordered_json::array();
    std::vector<QPointer<QTcpSocket>> _held;  // connections left without an answer
    quint16 _port = 0;
    std::string _controlToken;
};

}
