// tralvex-cli: oscilloscope frames, spectra, recordings and logic captures from the command line.
#include "cli_run.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return tralvex::cli::RunCli(args, std::cout, std::cerr);
}
