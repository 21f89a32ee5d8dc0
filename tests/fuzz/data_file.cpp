// Measurement data files: any bytes decode or are refused with a UserError; what decodes encodes
// to the same content again.
#include "data_file.h"
#include "fuzz_check.h"
#include "user_error.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

using namespace tralvex;
using tralvex::fuzz::Check;

namespace {

bool sameContent(const DataFileContent& a, const DataFileContent& b) {
    auto sameDoubles = [](const std::vector<double>& x, const std::vector<double>& y) {
        // Bit for bit: a NaN read from a file is written back as the same NaN.
        return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(), [](double p, double q) {
                   return std::memcmp(&p, &q, sizeof p) == 0;
               });
    };
    return a.kind == b.kind && a.channelA == b.channelA && a.channelB == b.channelB && a.tenBit == b.tenBit &&
           a.rangeCodeA == b.rangeCodeA && a.rangeCodeB == b.rangeCodeB && sameDoubles(a.valuesA, b.valuesA) &&
           sameDoubles(a.valuesB, b.valuesB) && a.lanRegim == b.lanRegim && a.busA == b.busA && a.busB == b.busB &&
           a.tag == b.tag;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DataFileContent content;
    try {
        content = DecodeDataFile(bytes, "f.dat");
    } catch (const UserError&) {
        return 0;
    }
    const DataFileContent again = DecodeDataFile(EncodeDataFile(content), "f.dat");
    Check(sameContent(content, again), "a decoded file encodes to the same content");
    return 0;
}
