// tovana-cli: the command-line companion. Each subcommand lives in its own file
// and registers itself (see command.h).
#include "command.h"

#include <QCoreApplication>
#include <QTimer>

#include <iostream>
#include <iterator>
#include <sstream>

namespace tovana::cli {

std::vector<Command> &registry()
{
    static std::vector<Command> commands;
    return commands;
}

std::string argOrStdin(const std::string &arg)
{
    if (arg != "-")
        return arg;
    std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

int runLoop(std::function<QCoro::Task<int>()> body)
{
    int code = 1;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            code = co_await body();
        } catch (const std::exception &e) {
            std::cerr << e.what() << '\n';
            code = 1;
        }
        QCoreApplication::exit(code);
    };
    QTimer::singleShot(0, [&] { wrapper(); });
    return QCoreApplication::exec();
}

}

static void printUsage()
{
    std::cerr << "usage: tovana-cli COMMAND [ARGS...]\n\ncommands:\n";
    for (const auto &c : tovana::cli::registry())
        std::cerr << "  tovana-cli " << c.usage << '\n';
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tovana"));
    if (argc < 2) {
        printUsage();
        return 2;
    }
    const std::string name = argv[1];
    if (name == "-h" || name == "--help" || name == "help") {
        printUsage();
        return 0;
    }
    tovana::cli::Args args(argv + 2, argv + argc);
    for (const auto &c : tovana::cli::registry()) {
        if (c.name == name)
            return c.handler(args);
    }
    std::cerr << "tovana-cli: unknown command '" << name << "'\n";
    printUsage();
    return 2;
}
