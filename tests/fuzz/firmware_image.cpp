// Firmware images: any bytes give an image whose version is its last two bytes, or a refusal.
#include "firmware_update.h"
#include "fuzz_check.h"
#include "user_error.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace tralvex;
using tralvex::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const FirmwareImage image = FirmwareImageFromBytes(std::vector<std::uint8_t>(data, data + size));
        Check(size >= 2 && size <= kMaxFirmwareSize, "only images of a possible size are taken");
        Check(image.bytes.size() == size, "the image is the whole file");
        Check(image.version.major == data[size - 2] && image.version.minor == data[size - 1],
              "the version is the last two bytes");
    } catch (const UserError&) {
        Check(size < 2 || size > kMaxFirmwareSize, "an image of a possible size is taken");
    }
    return 0;
}
