// panel-sim: a stand-in for the account panel, for tests and demos. Listens on
// 127.0.0.1 only. Usage: panel-sim [--port N] [--config FILE] [--exit-with-parent]
// Prints "PANEL_SIM_TOKEN=<token>" (what the control endpoints require in
// X-Sim-Token) and "PANEL_SIM_PORT=<port>" on its first lines once it listens. With
// --exit-with-parent it ends when its standard input reaches end of file, so
// a test that dies never leaves it behind.
#include "panelserver.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    quint16 port = 0;
    QString configPath;
    bool exitWithParent = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--port") && i + 1 < args.size()) {
            bool ok = false;
            const uint value = args[++i].toUInt(&ok);
            if (!ok || value > 65535) {
                std::cerr << "panel-sim: bad port\n";
                return 2;
            }
            port = quint16(value);
        } else if (args[i] == QLatin1String("--exit-with-parent")) {
            exitWithParent = true;
        } else if (args[i] == QLatin1String("--config") && i + 1 < args.size()) {
            configPath = args[++i];
        } else {
            std::cerr << "usage: panel-sim [--port N] [--config FILE] [--exit-with-parent]\n";
            return 2;
        }
    }

    nlohmann::ordered_json config = nlohmann::ordered_json::object();
    if (!configPath.isEmpty()) {
        QFile file(configPath);
        if (!file.open(QIODevice::ReadOnly)) {
            std::cerr << "panel-sim: cannot read " << configPath.toStdString() << '\n';
            return 2;
        }
        const QByteArray text = file.readAll();
        config = nlohmann::ordered_json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
        if (config.is_discarded()) {
            std::cerr << "panel-sim: the configuration is not JSON\n";
            return 2;
        }
    }

    try {
        panelsim::PanelServer server(std::move(config));
        const quint16 bound = server.start(port);
        if (bound == 0) {
            std::cerr << "panel-sim: cannot listen on 127.0.0.1:" << port << '\n';
            return 1;
        }
        // The token first: whoever reads the port has it already.
        std::cout << "PANEL_SIM_TOKEN=" << server.controlToken() << '\n' << "PANEL_SIM_PORT=" << bound << std::endl;
        std::unique_ptr<QSocketNotifier> parentWatch;
        if (exitWithParent) {
            parentWatch = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
            QObject::connect(parentWatch.get(), &QSocketNotifier::activated, &app, [&parentWatch] {
                char buffer[256];
                if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
                    parentWatch->setEnabled(false);
                    QCoreApplication::quit();
                }
            });
        }
        return app.exec();
    } catch (const std::exception &e) {
        std::cerr << "panel-sim: " << e.what() << '\n';
        return 2;
    }
}
