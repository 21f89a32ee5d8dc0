// Settings and scenario INI text: any bytes parse in both comment modes, and what the reader
// shows survives its own writing and a second parse.
#include "ini_file.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

using tralvex::IniComments;
using tralvex::IniFile;
using tralvex::fuzz::Check;

namespace {

void roundTrip(const std::string& text, IniComments comments) {
    IniFile ini = IniFile::parse(text, comments);
    const auto sections = ini.sections();
    for (const std::string& s : sections) {
        for (const auto& [key, value] : ini.entries(s)) {
            (void)ini.readInteger(s, key, 0);
            (void)ini.readBool(s, key, false);
            (void)value;
        }
    }
    // The text the writer produces reads back as the same keys and values.
    IniFile again = IniFile::parse(ini.text(), comments);
    Check(again.sections() == sections, "sections survive writing");
    for (const std::string& s : sections)
        Check(again.entries(s) == ini.entries(s), "keys survive writing");
    // A written key reads back, whatever the file held before.
    ini.write("fuzz", "key", "value 1");
    Check(ini.value("fuzz", "key") == "value 1", "a written key reads back");
    ini.writeInteger("main", "count", -42);
    Check(ini.readInteger("main", "count", 0) == -42, "a written number reads back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    roundTrip(text, IniComments::WholeLine);
    roundTrip(text, IniComments::Trailing);
    return 0;
}
