#pragma once
// Every file the application writes goes through here: the bytes are written to a temporary
// file in the same folder, flushed to disk and renamed over the target, so a crash or a full
// disk never leaves a half-written file behind.

#include <filesystem>
#include <string_view>

namespace tralvex {

// Throws UserError (Russian text naming the file) when the file cannot be written.
void WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes);

// Reads a whole file; throws UserError when it cannot be read.
std::string ReadWholeFile(const std::filesystem::path& source);

} // namespace tralvex
