/*
 * Encodes and decodes the recorder's crash journal: a fixed head guarded by its own CRC-32, then
 * chunks that each carry a point count and a CRC-32 over that count and its values.
 * EncodeJournalHead and AppendJournalChunk build the bytes a writer puts into the file.
 * DecodeRecorderJournal checks the head strictly and refuses the whole file on any doubt, but
 * reads chunks leniently: it stops at the first bad one and reports the rest as a torn tail.
 * Doubles are stored as their little-endian bit patterns, copied in one block on little-endian
 * hosts and byte by byte elsewhere.
 */
#include "recorder_journal.h"

#include "atomic_write.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace tralvex {

namespace {

constexpr std::string_view kMagic = "TRVXRJNL";
constexpr std::uint16_t kVersion = 1;
constexpr std::uint8_t kChannelABit = 0x01;
constexpr std::uint8_t kChannelBBit = 0x02;
constexpr std::uint8_t kTenBitBit = 0x04;
constexpr std::size_t kHeadCrcAt = kJournalHeadSize - 4;
constexpr std::size_t kDoubleSize = 8;

// Lookup table for the reflected CRC-32 polynomial, built at compile time: entry n is n put
// through eight bit steps, so Crc32 can then consume a whole byte with one lookup.
constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

void putLittle(std::string& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

// Assembles count bytes starting at `at` as an unsigned little-endian number, working from the
// highest byte down; the caller must already know those bytes are in range.
std::uint64_t little(std::string_view bytes, std::size_t at, int count) {
    std::uint64_t v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = (v << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return v;
}

void putDoubles(std::string& out, std::span<const double> values) {
    if constexpr (std::endian::native == std::endian::little) {
        out.append(reinterpret_cast<const char*>(values.data()), values.size() * kDoubleSize);
    } else {
        for (double v : values)
            putLittle(out, std::bit_cast<std::uint64_t>(v), kDoubleSize);
    }
}

void readDoubles(std::string_view bytes, std::size_t at, std::size_t count, std::vector<double>& into) {
    // Appends rather than replaces, so successive chunks extend one vector per channel.
    const std::size_t first = into.size();
    into.resize(first + count);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(into.data() + first, bytes.data() + at, count * kDoubleSize);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            into[first + i] = std::bit_cast<double>(little(bytes, at + i * kDoubleSize, kDoubleSize));
    }
}

int channelCount(const RecorderJournalHead& head) {
    return (head.channelA ? 1 : 0) + (head.channelB ? 1 : 0);
}

} // namespace

std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc) {
    // Because the value is inverted both before and after, a result passed back in as `crc`
    // continues the same checksum; the chunk check relies on this to cover its count and then its
    // values.
    crc = ~crc;
    for (char byte : bytes)
        crc = kCrcTable[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

RecorderJournalRefused::RecorderJournalRefused(const std::filesystem::path& path, const std::string& reason)
    : UserError("Журнал записи самописца " + path.string() + " не может быть прочитан:\r\n" + reason) {}

std::string EncodeJournalHead(const RecorderJournalHead& head) {
    if (channelCount(head) == 0)
        throw std::invalid_argument("recorder journal: no channel is on");
    // Each put advances by its width: 8 + 2 + 1 + 1 + 1 + 3 + 4 + 8 + 8 + 8 = 44 bytes. That puts
    // the CRC at kHeadCrcAt and makes the head exactly kJournalHeadSize long.
    std::string out(kMagic);
    putLittle(out, kVersion, 2);
    const auto flags = static_cast<std::uint8_t>((head.channelA ? kChannelABit : 0) |
                                                 (head.channelB ? kChannelBBit : 0) | (head.tenBit ? kTenBitBit : 0));
    putLittle(out, flags, 1);
    putLittle(out, head.rangeCodeA, 1);
    putLittle(out, head.rangeCodeB, 1);
    putLittle(out, 0, 3);
    putLittle(out, static_cast<std::uint32_t>(head.tag), 4);
    putLittle(out, std::bit_cast<std::uint64_t>(head.period), 8);
    putLittle(out, static_cast<std::uint64_t>(head.startTime), 8);
    putLittle(out, 0, 8);
    putLittle(out, Crc32(out), 4);
    return out;
}

void AppendJournalChunk(std::string& out, const RecorderJournalHead& head, std::span<const double> a,
                        std::span<const double> b) {
    if (channelCount(head) == 0)
        throw std::invalid_argument("recorder journal: no channel is on");
    // With only channel B on, b sets the count and a is ignored; with both on, the two spans must
    // match, so every chunk adds the same number of points to each channel.
    const std::size_t n = head.channelA ? a.size() : b.size();
    if (head.channelA && head.channelB && a.size() != b.size())
        throw std::invalid_argument("recorder journal: the channels of a chunk differ in length");
    if (n > kJournalMaxChunkPoints)
        throw std::invalid_argument("recorder journal: too many points for one chunk");
    if (n == 0)
        return;
    const std::size_t start = out.size();
    putLittle(out, n, 4);
    putLittle(out, 0, 4); // the check, filled in below
    if (head.channelA)
        putDoubles(out, a);
    if (head.channelB)
        putDoubles(out, b);
    // The check skips its own four bytes and covers only the count and the values. It can only be
    // computed once the values are in, so it is then written over the zero placeholder.
    const std::string_view chunk(out.data() + start, out.size() - start);
    const std::uint32_t crc = Crc32(chunk.substr(kJournalChunkHeadSize), Crc32(chunk.substr(0, 4)));
    for (int i = 0; i < 4; ++i)
        out[start + 4 + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (8 * i));
}

RecorderJournalContent DecodeRecorderJournal(std::string_view bytes, const std::filesystem::path& path) {
    auto refuse = [&path](const char* reason) { return RecorderJournalRefused(path, reason); };
    // The magic, head CRC and version are checked before any field is trusted. The CRC also covers
    // the version bytes, so a damaged version is reported as damage, not as another program
    // version.
    if (bytes.size() < kJournalHeadSize || bytes.substr(0, kMagic.size()) != kMagic)
        throw refuse("это не журнал самописца.");
    if (little(bytes, kHeadCrcAt, 4) != Crc32(bytes.substr(0, kHeadCrcAt)))
        throw refuse("заголовок журнала повреждён.");
    if (little(bytes, 8, 2) != kVersion)
        throw refuse("журнал записан другой версией программы.");

    RecorderJournalContent content;
    RecorderJournalHead& head = content.head;
    const auto flags = static_cast<std::uint8_t>(bytes[10]);
    head.channelA = (flags & kChannelABit) != 0;
    head.channelB = (flags & kChannelBBit) != 0;
    head.tenBit = (flags & kTenBitBit) != 0;
    head.rangeCodeA = static_cast<std::uint8_t>(bytes[11]);
    head.rangeCodeB = static_cast<std::uint8_t>(bytes[12]);
    head.tag = static_cast<std::int32_t>(static_cast<std::uint32_t>(little(bytes, 16, 4)));
    head.period = std::bit_cast<double>(little(bytes, 20, 8));
    head.startTime = static_cast<std::int64_t>(little(bytes, 28, 8));
    // Unknown flag bits, no channel, a Tag below 1, or a period that is not a positive finite
    // number mark the head as damaged even when its CRC matches.
    if ((flags & ~(kChannelABit | kChannelBBit | kTenBitBit)) != 0 || channelCount(head) == 0 || head.tag <= 0 ||
        !std::isfinite(head.period) || head.period <= 0.0)
        throw refuse("заголовок журнала повреждён.");

    DataFileContent& data = content.data;
    data.kind = DataFileKind::Recorder;
    data.channelA = head.channelA;
    data.channelB = head.channelB;
    data.tenBit = head.tenBit;
    data.rangeCodeA = head.rangeCodeA;
    data.rangeCodeB = head.rangeCodeB;
    data.tag = head.tag;

    const auto channels = static_cast<std::size_t>(channelCount(head));
    // The values fill the rest of the file but for the chunk heads: reserved once, so a day's
    // recording is never copied while its vectors grow.
    const std::size_t most = (bytes.size() - kJournalHeadSize) / (channels * kDoubleSize);
    if (head.channelA)
        data.valuesA.reserve(most);
    if (head.channelB)
        data.valuesB.reserve(most);
    std::size_t at = kJournalHeadSize;
    while (at < bytes.size()) {
        // Each break leaves `at` at the start of the first chunk that is cut short, claims zero or
        // too many points, or fails its CRC. Everything from there on counts as the torn tail.
        if (bytes.size() - at < kJournalChunkHeadSize)
            break;
        const std::size_t n = little(bytes, at, 4);
        if (n == 0 || n > kJournalMaxChunkPoints)
            break;
        const std::size_t valueBytes = n * channels * kDoubleSize;
        if (bytes.size() - at - kJournalChunkHeadSize < valueBytes)
            break;
        const std::string_view values = bytes.substr(at + kJournalChunkHeadSize, valueBytes);
        if (little(bytes, at + 4, 4) != Crc32(values, Crc32(bytes.substr(at, 4))))
            break;
        std::size_t from = at + kJournalChunkHeadSize;
        if (head.channelA) {
            readDoubles(bytes, from, n, data.valuesA);
            from += n * kDoubleSize;
        }
        if (head.channelB)
            readDoubles(bytes, from, n, data.valuesB);
        at += kJournalChunkHeadSize + valueBytes;
    }
    content.tornTail = at < bytes.size();
    return content;
}

RecorderJournalContent LoadRecorderJournal(const std::filesystem::path& path) {
    std::error_code error;
    // When file_size fails, the size check is skipped and the read itself is left to deal with the
    // file; the read is also capped at kJournalMaxBytes.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > kJournalMaxBytes)
        throw RecorderJournalRefused(path, "журнал слишком велик.");
    return DecodeRecorderJournal(ReadWholeFile(path, kJournalMaxBytes), path);
}

} // namespace tralvex
