// frostmill: the program. Reads the command line, prepares the asset root, the save store and the
// random seed, then runs the game in a window or headless.

#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/game_boot.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseCommandLine(args);
    if (!parsed.error.empty()) {
        std::cerr << "frostmill: " << parsed.error << "\n";
        return 2;
    }
    const app::Options& options = parsed.options;
    if (options.help) {
        std::cout << app::UsageText();
        return 0;
    }
    if (options.version) {
        std::cout << "frostmill " << FROSTMILL_VERSION << "\n";
        return 0;
    }
    return app::RunGame(options);
}
