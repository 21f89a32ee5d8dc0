// tralvex-cli's command line: any words give options or a UserError (the usage message), never
// a crash or another exception. The input is split into words at NUL bytes.
#include "cli_options.h"
#include "user_error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace tralvex;
using namespace tralvex::cli;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back() += static_cast<char>(data[i]);
    }
    try {
        (void)ParseCliOptions(args);
    } catch (const UserError&) {
    }
    return 0;
}
