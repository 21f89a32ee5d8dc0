#pragma once
// Loading new firmware into the instrument: reading an image file and the update sequence
// (switch to the update loader, 512-byte blocks with a header and an acknowledgement each,
// closing headers of length 0, switch back). The window shows the steps through callbacks.

#include "clock.h"
#include "usb.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tralvex {

inline constexpr std::size_t kMaxFirmwareSize = 16384;

extern const char* const kFirmwareSizeErrorText;
extern const char* const kFirmwareTooShortText;
extern const char* const kLoaderNotEnteredText;
extern const char* const kUpdateFailedText;

// Status texts of the sequence.
extern const char* const kUpdateLoadingLoaderText;
extern const char* const kUpdateLoadingImageText;
extern const char* const kUpdateDoneText;

struct FirmwareVersion {
    int major = 0;
    int minor = 0;
};

struct FirmwareImage {
    std::vector<std::uint8_t> bytes;
    FirmwareVersion version; // the last two bytes
};

// Reads an image opened read-only. A file larger than kMaxFirmwareSize, or one that cannot be
// opened or read, throws UserError(kFirmwareSizeErrorText); one shorter than its two version bytes
// throws UserError(kFirmwareTooShortText).
FirmwareImage ReadFirmwareImage(const std::filesystem::path& path);
// The image of a file's bytes, with the same refusals.
FirmwareImage FirmwareImageFromBytes(std::vector<std::uint8_t> bytes);

// The steps as the user sees them; any member may be empty. Called on the updating thread.
struct FirmwareUpdateObserver {
    std::function<void(const std::string&)> status;
    std::function<void(int)> progressMaximum;
    std::function<void(int)> progress;
};

// The whole sequence on an open session. An image shorter than its two version bytes throws
// UserError(kFirmwareTooShortText) before anything is sent. Pauses (100 ms after entering the loader, 60 ms before
// each acknowledgement) go through clock. Throws UserError(kLoaderNotEnteredText) when the loader
// does not report itself (a missing status reply counts as such) and UserError(kUpdateFailedText)
// when a block is acknowledged with 0, not acknowledged at all or cannot be written. On success the
// last status is kUpdateDoneText.
void RunFirmwareUpdate(UsbSession& session, Clock& clock, const std::vector<std::uint8_t>& image,
                       const FirmwareUpdateObserver& observer = {});

} // namespace tralvex
