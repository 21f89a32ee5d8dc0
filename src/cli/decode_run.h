#pragma once
// `tralvex-cli decode`: the capture through one protocol decoder, as CSV rows in time order.

#include "decode_options.h"

#include <string>

namespace tralvex::cli {

// The CSV text with its header line. Throws UserError with the decoder's message, or when the
// capture cannot be read.
std::string RunDecode(const DecodeOptions& options);

} // namespace tralvex::cli
