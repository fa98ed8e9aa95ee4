// tovana-cli link LINK|-: the Xray configuration of one share link.
#include "command.h"

#include "links/v2ray.h"

#include <iostream>

namespace {

// Parses one link, where "-" reads standard input, and prints its full configuration. Any
// std::exception becomes its message on standard error with exit code 2.
int runLink(const tovana::cli::Args &args)
{
    if (args.size() != 1) {
        std::cerr << "usage: tovana-cli link LINK|-\n";
        return 2;
    }
    try {
        const auto link = tovana::V2ray::parseFromURL(tovana::cli::argOrStdin(args[0]));
        std::cout << link->getFullConfiguration() << '\n';
        return 0;
    } catch (const std::exception &e) {
        std::cerr << e.what() << '\n';
        return 2;
    }
}

// Registers the command as "link" with its one-line help.
const tovana::cli::Registration reg{"link", "link LINK|-      print the Xray configuration of a share link", &runLink};

}
