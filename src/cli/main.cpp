// tovana-cli: the command-line companion. Each subcommand lives in its own file
// and registers itself (see command.h).
#include "command.h"

#include <QCoreApplication>
#include <QLoggingCategory>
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
    std::cerr << "usage: tovana-cli [--verbose] COMMAND [ARGS...]\n"
                 "  --verbose: also print the program's log lines (on standard error)\n\ncommands:\n";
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
    // --verbose, before the command.
    int command = 1;
    while (command < argc && std::string(argv[command]) == "--verbose")
        ++command;
    const bool verbose = command > 1;
    if (command >= argc) {
        printUsage();
        return 2;
    }
    const std::string name = argv[command];
    if (name == "-h" || name == "--help" || name == "help") {
        printUsage();
        return 0;
    }
    tovana::cli::Args args(argv + command + 1, argv + argc);
    // Log lines only when asked for: the results are what a command prints.
    if (!verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("tovana.*.debug=false\ntovana.*.info=false"));
    for (const auto &c : tovana::cli::registry()) {
        if (c.name == name)
            return c.handler(args);
    }
    std::cerr << "tovana-cli: unknown command '" << name << "'\n";
    printUsage();
    return 2;
}
