// Frequency-response files: any text is read or refused with a UserError; what is read survives
// its own writing, and the filters take it without fault.
#include "response_file.h"
#include "freq_response.h"
#include "fuzz_check.h"
#include "usb_math.h"
#include "user_error.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

using namespace tralvex;
using tralvex::fuzz::Check;

namespace {

// Files carry 15 significant digits, so a number read back may differ in the last bits.
bool near(double a, double b) {
    return std::fabs(a - b) <= 1e-14 * std::max(std::fabs(a), std::fabs(b)) + 1e-300;
}

bool sameResponse(const TFreqResponse& a, const TFreqResponse& b) {
    if (a.count != b.count || !near(a.Kmax, b.Kmax) || !near(a.Kmin, b.Kmin) || !near(a.Fmax, b.Fmax) || a.dB != b.dB ||
        a.log != b.log)
        return false;
    for (std::size_t i = 0; i < a.UsedCount(); ++i)
        if (!near(a.points[i].frequency, b.points[i].frequency) || !near(a.points[i].gain, b.points[i].gain))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const char separator = (data[0] & 1) != 0 ? ',' : '.';
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    TFreqResponse response;
    try {
        ReadResponseFileText(text, response, separator, "f.frq");
    } catch (const UserError&) {
        return 0;
    }
    TFreqResponse again;
    ReadResponseFileText(ResponseFileText(response, separator), again, separator, "f.frq");
    Check(sameResponse(response, again), "a response survives writing");

    std::array<double, 256> samples{};
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<double>(i % 17) - 8.0;
    ApplyResponse(samples, response, 100000.0, 1.0);
    ProcessSpectrum(samples, 100000.0, response, FftWindowType{}, true, false);
    ProcessSpectrum(samples, 100000.0, response, FftWindowType{}, false, true);
    return 0;
}
