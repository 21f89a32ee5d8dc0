#pragma once
// Frequency-response files: INI text, section "main", the keys CountPoint, Kmax, Kmin, Fmax,
// KdB, Flog, then F1, K1, F2, K2 ... in this order. Real numbers are written in general format
// with up to 15 significant digits and the decimal separator the caller passes (the user's
// locale); gains are linear ratios even when Kmax and Kmin are in dB. When a file is read, a
// missing key, or a value that is not a number, keeps the field as it was, so a partial file
// only changes what it names.

#include "freq_response.h"

#include <filesystem>
#include <string>

namespace tralvex {

// The file's text for a response.
std::string ResponseFileText(const TFreqResponse& response, char decimalSeparator);

// Reads a file's text into the response. A CountPoint outside 0 .. 99 does not fit the record:
// the file is refused with UserError (the text names fileName) and nothing changes. Numbers
// are read with the given separator; a point is accepted too, as files travel between systems.
void ReadResponseFileText(const std::string& text, TFreqResponse& response, char decimalSeparator,
                          const std::string& fileName);

// Writes the file atomically; throws UserError when it cannot be written.
void SaveResponseFile(const std::filesystem::path& path, const TFreqResponse& response, char decimalSeparator);
// Reads the file into the response. A file that does not exist changes nothing; one that cannot
// be read, or is refused, throws UserError and changes nothing.
void LoadResponseFile(const std::filesystem::path& path, TFreqResponse& response, char decimalSeparator);

} // namespace tralvex
