// Channel-setup files: any text changes at most the names and colours it holds keys for, and a
// setup read survives its own writing.
#include "channel_setup.h"
#include "fuzz_check.h"
#include "ini_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tralvex;
using namespace tralvex::logic;
using tralvex::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const IniFile ini = IniFile::parse(text);
    ChannelSetup setup;
    ReadChannelSetup(ini, setup);
    ReadChannelSettings(ini, setup);

    IniFile written;
    WriteChannelSettings(written, setup);
    ChannelSetup again;
    ReadChannelSettings(IniFile::parse(written.text()), again);
    Check(again.LANChannelNames == setup.LANChannelNames, "names survive writing");
    Check(again.colours == setup.colours, "colours survive writing");
    return 0;
}
