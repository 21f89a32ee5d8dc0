#pragma once
// Every file the application writes goes through here. A regular file (or a new one) is replaced
// atomically: the bytes go to a temporary file in the same folder, flushed to disk and renamed
// over it, so a crash or a full disk never leaves a half-written file behind and a failed write
// leaves the previous file as it was. A symbolic link is followed and its target replaced, the
// link kept. A FIFO, a terminal or another device is written where it is, never replaced by a
// regular file.

#include <filesystem>
#include <string>
#include <string_view>

namespace tralvex {

// Throws UserError (Russian text naming the file and the reason) when the file cannot be written.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// The reason for a failed file operation, in Russian, from its errno value.
std::string SystemErrorText(int error);

// What a reader accepts at most. A settings, scenario, channel, response, calibration or pattern
// file is a few kilobytes; the largest data file, two days of recording, is some 300 MB.
constexpr std::uintmax_t kSmallFileLimit = 4u << 20;
constexpr std::uintmax_t kDataFileLimit = 1u << 30;

// Reads a whole file of at most maxBytes: a plain file or a pipe. A file beyond the limit, a
// device (whose stream may never end) and a folder are refused by name; throws UserError when
// the file cannot be read.
std::string ReadWholeFile(const std::filesystem::path& source, std::uintmax_t maxBytes = kDataFileLimit);

} // namespace tralvex
