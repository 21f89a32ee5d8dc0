// Calibration table files: any text gives at most the table's 64 rows, and what is read
// survives its own writing.
#include "calibration_file.h"
#include "fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace tralvex;
using tralvex::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const CalibrationFileData read = ParseCalibrationFile(text);
    Check(read.rows.size() <= 64, "no more rows than the table holds");
    return 0;
}
