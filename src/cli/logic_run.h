#pragma once
// `tralvex-cli logic`: one logic frame taken the way the logic page takes it (the bus mode and
// period button set, the same writes sent, the frame stored by the same code), and its outputs.

#include "cli_link.h"
#include "data_file.h"
#include "logic_options.h"

#include <string>

namespace tralvex::cli {

struct LogicCaptureResult {
    DataFileContent file; // as the logic page saves it
    double periodUs = 0;
};

// Throws UserError when no frame arrives in time.
LogicCaptureResult CaptureLogicFrame(Link& link, const CliOptions& o);

// "time_us,A0,A1,..." and a row of 0/1 levels per sample; `channels` empty: every channel of
// the captured buses.
std::string LogicCsv(const LogicCaptureResult& capture, const std::vector<int>& channels);

// The capture as VCD text, channels named A0..B7.
std::string LogicVcd(const LogicCaptureResult& capture);

} // namespace tralvex::cli
