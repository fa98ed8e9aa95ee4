// tovana-cli check FILE|-: asks the core whether it accepts a configuration,
// without starting it. "OK" and exit 0, or the core's reason and exit 1;
// exit 2 when the file cannot be read or the core library cannot be opened.
#include "command.h"

#include "engine/libcoreffi.h"

#include <QString>

#include <fstream>
#include <iostream>
#include <iterator>

namespace {

int runCheck(const tovana::cli::Args &args)
{
    if (args.size() != 1 || args[0] == "-h" || args[0] == "--help") {
        std::cerr << "usage: tovana-cli check FILE   (an Xray JSON configuration; - for stdin)\n";
        return args.size() == 1 ? 0 : 2;
    }
    std::string config;
    if (args[0] == "-") {
        config = tovana::cli::argOrStdin("-");
    } else {
        std::ifstream in(args[0], std::ios::binary);
        if (!in) {
            std::cerr << "tovana-cli check: cannot read " << args[0] << '\n';
            return 2;
        }
        config.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    QString reason;
    try {
        reason = tovana::LibcoreFfi::checkConfig(QString::fromStdString(config));
    } catch (const std::exception &e) {
        std::cerr << "tovana-cli check: " << e.what() << '\n';
        return 2;
    }
    if (reason.isEmpty()) {
        std::cout << "OK\n";
        return 0;
    }
    std::cout << reason.toStdString() << '\n';
    return 1;
}

const tovana::cli::Registration reg{"check", "check FILE|-", &runCheck};

}
