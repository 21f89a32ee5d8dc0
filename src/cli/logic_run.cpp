/*
 * Takes one logic frame through the logic page's own code, then renders it. CaptureLogicFrame sets
 * the bus mode and period on a heap LogicState and sends the writes that LogicCaptureWrites
 * yields, pausing where one asks. It then waits for a frame, stores it with CompleteLogicCapture
 * and copies the valid samples into a data-file content. LogicCsv and LogicVcd turn that result
 * into text.
 */
#include "logic_run.h"

#include "logic_capture.h"
#include "logic_capture_writes.h"
#include "vcd_file.h"

#include <charconv>
#include <memory>

namespace tralvex::cli {

LogicCaptureResult CaptureLogicFrame(Link& link, const CliOptions& o) {
    const LogicOptions& l = o.logic;
    // The page's buffers are large: kept off the stack.
    auto state = std::make_unique<logic::LogicState>();
    logic::LogicState& s = *state;
    // As the mode and period buttons set them; the generator plays the pattern it holds (all
    // zeros here: no pattern is loaded from the command line).
    logic::ApplyBusBRole(s, l.lanRegim);
    logic::SelectLogicPeriod(s, l.periodTag);
    logic::LogicTriggerControls controls = l.trigger;
    // The mask view refers to o.logic.maskText, which outlives the writes built from these
    // controls.
    controls.maskText = l.maskText;
    for (const TimedWrite& w : logic::LogicCaptureWrites(s, controls)) {
        link.session->UsbWrite(w.frame);
        // A write with a zero pause is followed at once by the next one.
        if (w.pauseAfter.count() > 0)
            link.clock->sleepFor(w.pauseAfter);
    }
    Frame raw{};
    WaitFrame(link, o, raw);
    logic::CompleteLogicCapture(s, raw, false);

    LogicCaptureResult result;
    result.periodUs = s.LogicSamplePeriod;
    DataFileContent& f = result.file;
    f.kind = DataFileKind::Logic;
    f.lanRegim = s.LanRegim;
    f.tag = s.LastLANTimeTag;
    // Only the first BusASampleCount samples are valid; bus B is copied with the same count, and
    // only in the two-bus input mode.
    f.busA.assign(s.BusASamples.begin(), s.BusASamples.begin() + static_cast<std::ptrdiff_t>(s.BusASampleCount));
    if (s.LanRegim == logic::kBusBInput)
        f.busB.assign(s.BusBSamples.begin(), s.BusBSamples.begin() + static_cast<std::ptrdiff_t>(s.BusASampleCount));
    return result;
}

std::string LogicCsv(const LogicCaptureResult& capture, const std::vector<int>& channels) {
    const DataFileContent& f = capture.file;
    std::vector<int> columns = channels;
    // With no channels given, the columns are A0..A7, plus B0..B7 when bus B was captured.
    if (columns.empty())
        for (int c = 0; c < (f.busB.empty() ? 8 : 16); ++c)
            columns.push_back(c);
    std::string out = "time_us";
    for (int c : columns)
        out += "," + VcdWireName(static_cast<std::size_t>(c), "");
    out += '\n';
    for (std::size_t i = 0; i < f.busA.size(); ++i) {
        char time[32];
        const double us = static_cast<double>(i) * capture.periodUs;
        // Sample time i times the period, in up to 12 significant digits, for example i=3 with 0.5
        // µs gives "1.5".
        out.append(time, std::to_chars(time, time + sizeof time, us, std::chars_format::general, 12).ptr);
        for (int c : columns) {
            // Channels 0..7 read bus A bit c and channels 8..15 read bus B bit c-8, for example
            // c=10 reads bit 2 of bus B.
            const std::uint8_t bus = c < 8 ? f.busA[i] : f.busB[i];
            out += ((bus >> (c % 8)) & 1) ? ",1" : ",0";
        }
        out += '\n';
    }
    return out;
}

std::string LogicVcd(const LogicCaptureResult& capture) {
    VcdCapture v;
    v.periodUs = capture.periodUs;
    v.busA = capture.file.busA;
    v.busB = capture.file.busB;
    return WriteVcd(v);
}

} // namespace tralvex::cli
