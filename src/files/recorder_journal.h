#pragma once
// The recorder's crash journal: while a recording runs its points are appended to a file in the
// data folder, so a crash, a power cut or a killed process loses at most the last few seconds.
// Little-endian throughout.
//
//   head (48 bytes)
//     0..7    magic "TRVXRJNL"
//     8..9    layout version (1)
//     10      bit 0 channel A on, bit 1 channel B on, bit 2 10-bit samples; other bits 0
//     11, 12  volts/div codes of channel A and B (as in the data files)
//     13..15  0
//     16..19  Tag of the time-base button (samples per point), signed
//     20..27  point period in seconds, a double
//     28..35  start of the recording, seconds since 1970-01-01 UTC, signed
//     36..43  0
//     44..47  CRC-32 of bytes 0..43
//   chunks, each
//     0..3    n, the points per channel in this chunk (1 .. kJournalMaxChunkPoints)
//     4..7    CRC-32 of the n and the values
//     8..     n doubles of channel A if it is on, then n of channel B if it is on
//
// A chunk is whole or not there: a reader keeps every chunk up to the first one that is cut
// short or fails its check (what a kill in the middle of a write leaves) and drops the rest.
// Every channel that is on gets the same number of points per chunk, so the channels stay of one
// length as a recorder data file needs them.

#include "data_file.h"
#include "user_error.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tralvex {

inline constexpr std::size_t kJournalHeadSize = 48;
inline constexpr std::size_t kJournalChunkHeadSize = 8;
// A frame holds at most 1024 samples per channel; a chunk never needs more than a few frames.
inline constexpr std::uint32_t kJournalMaxChunkPoints = 1u << 16;
// The largest journal read back: over a week of both channels at 10 ms per point.
inline constexpr std::uintmax_t kJournalMaxBytes = std::uintmax_t(2) << 30;

// What a recording needs to be rebuilt as the recorder page had it.
struct RecorderJournalHead {
    bool channelA = false;
    bool channelB = false;
    bool tenBit = false;
    std::uint8_t rangeCodeA = 0;
    std::uint8_t rangeCodeB = 0;
    std::int32_t tag = 1;
    double period = 0.01;
    std::int64_t startTime = 0; // seconds since 1970-01-01 UTC
};

struct RecorderJournalContent {
    RecorderJournalHead head;
    // A recorder data file's content: the head's channels, ranges, width and Tag, every intact
    // chunk's points.
    DataFileContent data;
    // Bytes after the last intact chunk were dropped.
    bool tornTail = false;
    std::size_t points() const { return data.channelA ? data.valuesA.size() : data.valuesB.size(); }
};

// A journal whose head is not one of ours or is damaged: nothing of it can be trusted.
class RecorderJournalRefused : public UserError {
public:
    RecorderJournalRefused(const std::filesystem::path& path, const std::string& reason);
};

// The head's bytes. Throws std::invalid_argument for a head without a channel.
std::string EncodeJournalHead(const RecorderJournalHead& head);

// Appends one chunk to `out`: the points of each channel the head has on (the other span is
// ignored). Throws std::invalid_argument when the channels that are on differ in length or hold
// more than kJournalMaxChunkPoints; appends nothing for no points.
void AppendJournalChunk(std::string& out, const RecorderJournalHead& head, std::span<const double> a,
                        std::span<const double> b);

// The head and every intact chunk; RecorderJournalRefused (naming `path`) for a foreign or
// damaged head.
RecorderJournalContent DecodeRecorderJournal(std::string_view bytes, const std::filesystem::path& path);

// Reads and decodes a journal file: UserError when it cannot be read or is larger than
// kJournalMaxBytes, RecorderJournalRefused as above.
RecorderJournalContent LoadRecorderJournal(const std::filesystem::path& path);

// CRC-32 (the polynomial of zip and PNG), continuing from `crc` (0 to start).
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc = 0);

} // namespace tralvex
