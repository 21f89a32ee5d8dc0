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

// Reads a whole file; throws UserError when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& source);

} // namespace tralvex
