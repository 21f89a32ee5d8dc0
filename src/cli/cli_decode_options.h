#pragma once
// The `decode` command of the command line: its input and marker options, one sub-command per
// protocol with its channels and settings, and the checks that need the whole command line.

#include "decode_options.h"

#include <CLI/CLI.hpp>

#include <string>

namespace tralvex::cli {

class DecodeCommandLine {
public:
    // Adds `decode` to app; the values land in options and outputPath while app parses.
    DecodeCommandLine(CLI::App& app, DecodeOptions& options, std::string& outputPath);
    DecodeCommandLine(const DecodeCommandLine&) = delete;
    DecodeCommandLine& operator=(const DecodeCommandLine&) = delete;

    bool parsed() const { return decode_->parsed(); }
    // After parsing: the protocol and the word options into settings. Throws UserError for a
    // missing protocol, input or channel and for options that do not go together.
    void finish(DecodeOptions& options) const;

private:
    CLI::App* decode_;
    CLI::App* uart_;
    CLI::App* spi_;
    CLI::App* i2c_;
    CLI::App* oneWire_;
    std::string parity_ = "none";
    std::string order_ = "msb";
    std::string device_ = "none";
};

// "A0".."B7" for a channel number.
std::string ChannelName(int channel);

} // namespace tralvex::cli
