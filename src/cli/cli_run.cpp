/*
 * Runs one command-line sub-command and turns its outcome into an exit code. RunCli parses the
 * options, then prints help or runs `decode` without an instrument. Otherwise it opens a link,
 * fills an AcquisitionState from the options, starts the device and hands the link to one of the
 * osc, fft, rec or logic runners. Each runner writes into an Output buffer instead of the real
 * streams. Only after the device has been reset does RunCli send the text to standard output or
 * the --output path, so a run that throws puts nothing on standard output. With --verbose, a
 * StreamLog routes the core's diagnostic lines to `err` while the run lasts.
 */
#include "cli_run.h"

#include "atomic_write.h"
#include "cli_link.h"
#include "cli_options.h"
#include "data_file.h"
#include "decode_run.h"
#include "diagnostic_log.h"
#include "fft_frame.h"
#include "logic_run.h"
#include "osc_frame.h"
#include "recorder_points.h"
#include "user_error.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>

namespace tralvex::cli {

namespace {

// Formats with up to nine significant digits and no trailing zeros, for example 0.5 gives "0.5"
// and 1234567890 gives "1.23456789e+09".
std::string num(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// applySampleCountRule runs last, after the channel switches and ADC width have been taken from
// the command line.
void prepareState(AcquisitionState& st, const CliOptions& o) {
    st.ChannelOnA = o.channelA;
    st.ChannelOnB = o.channelB;
    st.Adc8Bit = o.adc8Bit;
    st.applySampleCountRule();
}

// Parameters of one frame: "channel,frame,Uc_V,..." rows (to the data) or a readable line each.
void writeParams(const AcquisitionState& st, int frame, bool asCsv, std::ostream& to) {
    // Writes one channel's row; `asCsv` chooses between a row under the channel,frame,... header
    // that RunCli adds and a readable line for standard error.
    auto one = [&](char name, const TSignalParams& p) {
        if (asCsv)
            to << name << ',' << frame << ',' << num(p.Uc) << ',' << num(p.Uv) << ',' << num(p.Umax) << ','
               << num(p.Umin) << ',' << num(p.F) << '\n';
        else
            to << name << ": Uc=" << num(p.Uc) << " V Uv=" << num(p.Uv) << " V Umax=" << num(p.Umax)
               << " V Umin=" << num(p.Umin) << " V F=" << num(p.F) << " Hz\n";
    };
    // A switched-off channel is skipped, so a frame yields zero, one or two rows.
    if (st.ChannelOnA)
        one('A', st.SignalParamsA);
    if (st.ChannelOnB)
        one('B', st.SignalParamsB);
}

// Gathers a run's results so that nothing reaches standard output or the output file until RunCli
// has finished with the instrument; each runner fills only the members its output kind uses.
struct Output {
    std::ostringstream data;   // standard output's text, written only when everything succeeded
    std::ostringstream params; // parameters meant for standard output (--params)
    std::string fileBytes;     // a data or VCD file for --output, written when everything succeeded
};

// The head of a page's data file as the window writes it: the channels, the range codes (range
// in mV / 100), the ADC width and the Tag of the time-base or frequency button of the capture.
DataFileContent analogHead(const CliOptions& o, DataFileKind kind, int tag) {
    DataFileContent c;
    c.kind = kind;
    c.channelA = o.channelA;
    c.channelB = o.channelB;
    c.tenBit = !o.adc8Bit;
    // The range in mV becomes a one-byte code, for example 5000 mV gives code 50; tenBit is the
    // inverse of adc8Bit.
    c.rangeCodeA = static_cast<std::uint8_t>(o.rangeMvA / 100);
    c.rangeCodeB = static_cast<std::uint8_t>(o.rangeMvB / 100);
    c.tag = tag;
    return c;
}

// Oscilloscope and spectrum files hold the arrays of the last frame whole, as the pages do.
std::string analogArraysFile(const CliOptions& o, DataFileKind kind, int tag, const SampleArray& a,
                             const SampleArray& b) {
    // Both arrays are copied whole, whatever the channel switches say.
    DataFileContent c = analogHead(o, kind, tag);
    c.valuesA.assign(a.begin(), a.end());
    c.valuesB.assign(b.begin(), b.end());
    return EncodeDataFile(c);
}

void runOsc(Link& link, const CliOptions& o, AcquisitionState& st, Output& out, std::ostream& err) {
    OscSendSettings send;
    send.timeDivTag = o.timeDivTag;
    // The x10 range is chosen for ranges up to and including 2000 mV, for example 2000 gives true
    // and 5000 gives false.
    send.rangeX10A = o.rangeMvA <= 2000;
    send.rangeX10B = o.rangeMvB <= 2000;
    // A trigger is sent only when a source was given; 'A' selects channel A, and any other
    // character gives false for that field.
    if (o.triggerSource)
        send.trigger = OscTriggerChoice{*o.triggerSource == 'A', o.triggerRising, o.triggerLevel};
    OscProcessing processing;
    processing.smoothA = SmoothingForLevel(o.smoothA);
    processing.smoothB = SmoothingForLevel(o.smoothB);
    FreqResponses responses;
    // The "frame" column appears in the header and in each row only when more than one frame is
    // taken.
    bool several = o.frames > 1;
    // --csv affects the data only for text output; with a data file the CSV text is not built.
    const bool csv = o.csv && o.outputKind == OutputKind::Text;
    if (csv)
        out.data << (several ? "frame," : "") << "t_s,a_V,b_V\n";
    for (int frame = 0; frame < o.frames; ++frame) {
        OscCaptureLatch latch;
        // The latch filled while the capture is built is the one used below to process this frame
        // and to build its traces.
        link.session->UsbWrite(BuildOscCapture(st, send, latch));
        Frame raw{};
        WaitFrame(link, o, raw);
        ProcessOscSamples(st, &raw, latch, processing, responses);
        // Reassigned every frame, so the file holds only the last frame.
        if (o.outputKind == OutputKind::DataFile)
            out.fileBytes = analogArraysFile(o, DataFileKind::Oscilloscope, o.timeDivTag, st.VoltsA, st.VoltsB);
        if (csv) {
            // Rows in time order; channel B is taken half a sample period after A.
            TracePoints a = OscTrace(st, latch, o.timeDivTag, true);
            TracePoints b = OscTrace(st, latch, o.timeDivTag, false);
            // Dividing x by the time base's unit factor gives the t_s column.
            double unit = OscTimeUnitFactor(o.timeDivTag);
            std::string prefix = several ? std::to_string(frame) + "," : "";
            // A merge of the two traces by time, where A goes first on equal times. Each row fills
            // only its own channel's column, for example a.x={0,2} and b.x={1,3} give the rows A0,
            // B1, A2, B3.
            std::size_t i = 0, j = 0;
            while (i < a.x.size() || j < b.x.size()) {
                if (j >= b.x.size() || (i < a.x.size() && a.x[i] <= b.x[j])) {
                    out.data << prefix << num(a.x[i] / unit) << ',' << num(a.y[i]) << ",\n";
                    ++i;
                } else {
                    out.data << prefix << num(b.x[j] / unit) << ",," << num(b.y[j]) << '\n';
                    ++j;
                }
            }
        }
        // The flag that selects CSV rows is the one that selects the params buffer, so CSV rows go
        // only to that buffer and readable lines go only to `err`.
        writeParams(st, frame, o.params, o.params ? out.params : err);
    }
}

void runFft(Link& link, const CliOptions& o, AcquisitionState& st, Output& out, std::ostream& err) {
    // Set before the loop so that every capture built from `st` uses the requested rate.
    st.SetSampleRate(o.rateTag);
    SpectrumProcessing processing;
    // The option's integer is cast straight to the window type.
    processing.window = static_cast<FftWindowType>(o.window);
    FreqResponses responses;
    bool several = o.frames > 1;
    const bool csv = o.csv && o.outputKind == OutputKind::Text;
    if (csv)
        out.data << (several ? "frame," : "") << "f_Hz,a_V,b_V\n";
    for (int frame = 0; frame < o.frames; ++frame) {
        SpectrumLatch latch;
        // The same 2000 mV limit as in the oscilloscope chooses the x10 range for each channel.
        link.session->UsbWrite(BuildSpectrumCapture(st, o.rangeMvA <= 2000, o.rangeMvB <= 2000, latch));
        Frame raw{};
        WaitFrame(link, o, raw);
        SampleArray spectrumA{}, spectrumB{};
        ProcessSpectrumSamples(st, &raw, latch, processing, responses, true, spectrumA, spectrumB);
        if (o.outputKind == OutputKind::DataFile)
            out.fileBytes = analogArraysFile(o, DataFileKind::Spectrum, o.rateTag, spectrumA, spectrumB);
        if (csv) {
            std::string prefix = several ? std::to_string(frame) + "," : "";
            // One row per spectral line, half the sample count, for example 1024 samples give 512
            // rows; a switched-off channel leaves its field empty.
            for (std::size_t i = 0; i < st.SampleCount / 2u; ++i)
                out.data << prefix << num(SpectrumLineFrequency(st, i)) << ','
                         << (st.ChannelOnA ? num(spectrumA[i]) : "") << ',' << (st.ChannelOnB ? num(spectrumB[i]) : "")
                         << '\n';
        }
        writeParams(st, frame, o.params, o.params ? out.params : err);
    }
}

void runRec(Link& link, const CliOptions& o, AcquisitionState& st, Output& out, std::ostream& err) {
    // Stored in `st` because the start frame below is built from these fields.
    st.RangeX10A = o.rangeMvA <= 2000;
    st.RangeX10B = o.rangeMvB <= 2000;
    // Both averagers use the same tag, so the CSV time column uses A's point period for both
    // channels.
    RecorderAveraging averageA(o.recTag), averageB(o.recTag);
    std::vector<double> pointsA, pointsB;
    // The recorder stream gets its own read timeout, which is set back to the default after the
    // loop.
    link.session->setReadTimeout(UsbSession::RecorderReadTimeout);
    link.session->UsbWrite(RecorderStartFrame(st.ChannelOnA, st.ChannelOnB, st.RangeX10A, st.RangeX10B));
    Nanos start = link.clock->now();
    int frames = 0;
    bool stop = false;
    while (!stop) {
        Frame raw{};
        bool whole = true;
        // The read comes before `&& whole`, so all blocks are still read after a short one; any
        // short block marks the frame incomplete.
        for (std::size_t block = 0; block < kBlocksPerFrame; ++block) // all eight, as the recorder reads
            whole = link.session->UsbRead(raw.data() + block * kBlockSize, kBlockSize) == kBlockSize && whole;
        if (!whole)
            break; // the stream has ended
        // Elapsed nanoseconds since the start frame, converted to seconds.
        double seconds = static_cast<double>((link.clock->now() - start).count()) * 1e-9;
        ++frames;
        // With --seconds, the run stops when the time is reached or, if --frames was also given,
        // when the frame count is reached first; otherwise it stops at o.frames frames. The frame
        // that sets `stop` is still converted and averaged.
        stop = o.seconds ? seconds >= *o.seconds || (o.framesGiven && frames >= o.frames) : frames >= o.frames;
        st.ConvertFrame(raw);
        if (st.ChannelOnA)
            averageA.add(st.valid(st.VoltsA), pointsA);
        if (st.ChannelOnB)
            averageB.add(st.valid(st.VoltsB), pointsB);
    }
    link.session->setReadTimeout(UsbSession::DefaultReadTimeout);
    // No frame at all means the very first read came up short.
    if (frames == 0)
        throw UserError("Данные самописца не поступают.");
    // The longer channel's point count, reported in the summary line.
    const std::size_t points = std::max(pointsA.size(), pointsB.size());
    if (o.outputKind == OutputKind::DataFile) {
        // Frames too few for one averaged point: a file of nothing would be taken for a recording.
        if (pointsA.empty() && pointsB.empty())
            throw UserError("Нет данных для сохранения.");
        // A channel is stored as on when it has points, as the recorder page saves.
        DataFileContent c = analogHead(o, DataFileKind::Recorder, o.recTag);
        // These override the head's switches taken from the command line.
        c.channelA = !pointsA.empty();
        c.channelB = !pointsB.empty();
        c.valuesA = std::move(pointsA);
        c.valuesB = std::move(pointsB);
        out.fileBytes = EncodeDataFile(c);
    } else if (o.csv) {
        out.data << "t_s,a_V,b_V\n";
        std::size_t count = std::max(pointsA.size(), pointsB.size());
        for (std::size_t k = 0; k < count; ++k)
            out.data << num(static_cast<double>(k) * averageA.pointPeriod()) << ','
                     << (k < pointsA.size() ? num(pointsA[k]) : "") << ','
                     << (k < pointsB.size() ? num(pointsB[k]) : "") << '\n';
    }
    (o.params ? out.params : err) << "frames=" << frames << " points=" << points << '\n';
}

void runLogic(Link& link, const CliOptions& o, Output& out, std::ostream& err) {
    const LogicCaptureResult capture = CaptureLogicFrame(link, o);
    switch (o.outputKind) {
    case OutputKind::DataFile:
        out.fileBytes = EncodeDataFile(capture.file);
        break;
    case OutputKind::Vcd:
        out.fileBytes = LogicVcd(capture);
        break;
    case OutputKind::Text:
        out.data << LogicCsv(capture, o.logic.channels);
        break;
    }
    char period[32];
    std::snprintf(period, sizeof period, "%.9g", capture.periodUs);
    // The sample count is the length of bus A; the period uses the same %.9g format as num.
    err << "samples=" << capture.file.busA.size() << " period_us=" << period << '\n';
}

// Standard output's text, or the --output file written whole.
void deliver(const CliOptions& o, const std::string& text, std::ostream& out) {
    // An empty output path means standard output.
    if (o.outputPath.empty())
        out << text;
    else
        WriteFileAtomically(o.outputPath, text);
}

// Runs before any link is opened. Any std::exception becomes a message and exit code 1.
int runDecode(const CliOptions& o, std::ostream& out, std::ostream& err) {
    try {
        deliver(o, RunDecode(o.decode), out);
        return kExitOk;
    } catch (const std::exception& e) {
        err << displayText(e) << '\n';
        return kExitFailed;
    }
}

} // namespace

// --verbose: the core's diagnostic lines on standard error, each with its area.
class StreamLog final : public LogSink {
public:
    // Registers itself as the sink on construction and unregisters on destruction, so logging
    // reaches `err` only while this object lives.
    explicit StreamLog(std::ostream& err) : err_(err) { SetLogSink(this); }
    ~StreamLog() override { SetLogSink(nullptr); }
    // Every area is enabled; --verbose alone decides whether the sink exists.
    bool enabled(LogArea) const override { return true; }
    void write(LogArea area, std::string_view line) override {
        // Whole lines are written under the lock, so lines from the two threads do not interleave.
        std::lock_guard lock(mutex_); // the backend's event thread logs too
        err_ << LogAreaName(area) << ": " << line << '\n';
    }

private:
    std::ostream& err_;
    std::mutex mutex_;
};

int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const sim::Scenario* scenarioOverride) {
    CliOptions o;
    try {
        // A UserError from parsing prints the message and the usage text and gives exit code 2.
        o = ParseCliOptions(args);
    } catch (const UserError& e) {
        err << displayText(e) << '\n' << kCliUsage << '\n';
        return kExitUsage;
    }
    if (!o.helpText.empty()) {
        out << o.helpText;
        return kExitOk;
    }
    // Declared before the link: it outlives every thread that logs.
    std::optional<StreamLog> log;
    if (o.verbose)
        log.emplace(err);
    if (o.command == Command::Decode)
        return runDecode(o, out, err);
    try {
        Link link;
        OpenLink(link, o, scenarioOverride);
        AcquisitionState st;
        prepareState(st, o);
        // Only the calibration-rejected warning is tolerated. Any other UserError is rethrown to
        // the outer handler and gives exit code 1.
        try {
            link.session->StartDevice(st.CalibrationTable, st.Adc8Bit);
        } catch (const UserError& warning) {
            // An unusable stored table: the built-in one is in use and the capture can go on.
            if (std::string_view(warning.what()) != kCalibrationRejectedText)
                throw;
            err << warning.displayText() << '\n';
        }
        Output output;
        switch (o.command) {
        case Command::Osc:
            runOsc(link, o, st, output, err);
            break;
        case Command::Fft:
            runFft(link, o, st, output, err);
            break;
        case Command::Rec:
            runRec(link, o, st, output, err);
            break;
        case Command::Logic:
            runLogic(link, o, output, err);
            break;
        case Command::Decode: // handled above: it needs no instrument
            break;
        }
        // The reset comes before anything is written out and happens only on the success path.
        link.session->UsbReset(st.Adc8Bit); // the instrument stops whatever it was doing
        std::string text = output.data.str();
        // The params header follows the data after a blank line, for example data "a\n" becomes
        // "a\n\nchannel,..."; with no data the header starts the text.
        if (o.params)
            text += (text.empty() ? "" : "\n") + std::string("channel,frame,Uc_V,Uv_V,Umax_V,Umin_V,F_Hz\n") +
                    output.params.str();
        if (o.outputKind == OutputKind::Text) {
            deliver(o, text, out);
        } else {
            // The file holds the capture; parameters asked for still go to standard output.
            WriteFileAtomically(o.outputPath, output.fileBytes);
            out << text;
        }
        return kExitOk;
    } catch (const std::exception& e) {
        err << displayText(e) << '\n'
            << "Подсказка: подключите прибор или запустите программу с --simulator, чтобы работать с имитатором.\n";
        return kExitFailed;
    }
}

} // namespace tralvex::cli
