#pragma once

// Subcommands of tovana-cli register themselves here, one file per subcommand:
//
//   static const tovana::cli::Registration reg{"link", "link LINK|-", &runLink};
//
// A subcommand gets its own arguments (without the program and subcommand
// names) and returns the process exit code. Subcommands that need the event
// loop run a coroutine with tovana::cli::runLoop.

#include <QCoroTask>

#include <functional>
#include <string>
#include <vector>

namespace tovana::cli {

using Args = std::vector<std::string>;
using Handler = int (*)(const Args &args);

struct Command {
    std::string name;
    std::string usage;
    Handler handler;
};

std::vector<Command> &registry();

struct Registration {
    Registration(std::string name, std::string usage, Handler handler)
    {
        registry().push_back({std::move(name), std::move(usage), handler});
    }
};

// Reads a link or payload argument: "-" means standard input (one trailing newline removed).
std::string argOrStdin(const std::string &arg);

// Runs the coroutine on the application's event loop until it finishes; returns its exit code.
int runLoop(std::function<QCoro::Task<int>()> body);

}
