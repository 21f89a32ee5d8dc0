/*
 * Turns DataFileContent into *.dat bytes and back. EncodeDataFile checks the arrays against the
 * kind, writes the 12-byte head field by field with an explicit byte order, then appends the body.
 * DecodeDataFile checks the kind, the head and the announced length before Reader copies any body,
 * so a refused file throws DataFileRefused before anything is allocated for its data. Reader reads
 * head fields at absolute offsets, while skip, raw and doubles read from a position only they
 * advance. SaveDataFile and LoadDataFile add the disk I/O through WriteFileAtomically and
 * ReadWholeFile.
 */
#include "data_file.h"

#include "atomic_write.h"
#include "user_error.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace tralvex {

namespace {

// Bits of head byte 1 for the analogue kinds. In a recorder file the same byte also carries the
// 10-bit flag, 0x10.
constexpr std::uint8_t kChannelABit = 0x01;
constexpr std::uint8_t kChannelBBit = 0x02;
constexpr std::uint8_t kRecorderTenBitBit = 0x10;
constexpr std::size_t kDoubleSize = 8;

bool isKnownKind(std::uint8_t byte) {
    switch (static_cast<DataFileKind>(byte)) {
    case DataFileKind::Oscilloscope:
    case DataFileKind::Spectrum:
    case DataFileKind::Recorder:
    case DataFileKind::Logic:
        return true;
    }
    return false;
}

// Only these two kinds store N in bytes 4..7. Oscilloscope and spectrum files always hold
// kDataFileAnalogValues per channel.
bool hasCountInHead(DataFileKind kind) {
    return kind == DataFileKind::Recorder || kind == DataFileKind::Logic;
}

// --- writing ------------------------------------------------------------------------------------

void putByte(std::string& out, std::uint8_t byte) {
    out.push_back(static_cast<char>(byte));
}

void putLittle32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        putByte(out, static_cast<std::uint8_t>(value >> (8 * i)));
}

// Most significant byte first, as the head's count field needs: 1000 (0x000003E8) goes out as 00
// 00 03 E8.
void putBig32(std::string& out, std::uint32_t value) {
    for (int i = 3; i >= 0; --i)
        putByte(out, static_cast<std::uint8_t>(value >> (8 * i)));
}

// A day of recording is 17 M values: the bytes go out in one copy where the machine is
// little-endian already, as the file is.
void putDoubles(std::string& out, const std::vector<double>& values) {
    // Both branches give the same bytes. The else branch writes each double's bit pattern lowest
    // byte first, matching the bulk copy a little-endian machine does.
    if constexpr (std::endian::native == std::endian::little) {
        out.append(reinterpret_cast<const char*>(values.data()), values.size() * kDoubleSize);
    } else {
        for (double v : values) {
            const auto bits = std::bit_cast<std::uint64_t>(v);
            for (std::size_t i = 0; i < kDoubleSize; ++i)
                putByte(out, static_cast<std::uint8_t>(bits >> (8 * i)));
        }
    }
}

std::uint8_t channelFlags(const DataFileContent& c) {
    return static_cast<std::uint8_t>((c.channelA ? kChannelABit : 0) | (c.channelB ? kChannelBBit : 0));
}

void require(bool condition, const char* what) {
    if (!condition)
        throw std::invalid_argument(what);
}

// The count a recorder file announces: every channel that is on has that many points.
std::size_t recorderCount(const DataFileContent& c) {
    // The longer of the two arrays fixes N, and the check then requires exactly N points in each
    // channel that is on and none in each one that is off. Channel A on with 500 points and B off
    // with 0 gives N=500. B off but holding 3 points throws.
    const std::size_t n = std::max(c.valuesA.size(), c.valuesB.size());
    require(c.valuesA.size() == (c.channelA ? n : 0) && c.valuesB.size() == (c.channelB ? n : 0),
            "recorder data: a channel that is on needs the common point count, one that is off none");
    // N goes into a 32-bit field, so a larger count would be silently cut by the cast in
    // EncodeDataFile.
    require(n <= UINT32_MAX, "recorder data: too many points for the count field");
    return n;
}

// --- reading ------------------------------------------------------------------------------------

class Reader {
public:
    // Keeps a view of the bytes and a reference to the name, so both must outlive the Reader.
    // DecodeDataFile holds them for its whole call.
    Reader(std::string_view bytes, const std::string& fileName) : bytes_(bytes), fileName_(fileName) {}

    std::uint8_t byte(std::size_t at) const { return static_cast<std::uint8_t>(bytes_[at]); }
    // Assembles from byte at+3 down to at, so bytes 01 02 03 04 give 0x04030201.
    std::uint32_t little32(std::size_t at) const {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | byte(at + static_cast<std::size_t>(i));
        return v;
    }
    std::uint32_t big32(std::size_t at) const {
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < 4; ++i)
            v = (v << 8) | byte(at + i);
        return v;
    }

    // `count` doubles from the read position on, copied whole where the machine is little-endian.
    std::vector<double> doubles(std::size_t count) {
        need(count, kDoubleSize);
        std::vector<double> values(count);
        if (count == 0)
            return values; // an empty vector has no storage to copy into
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(values.data(), bytes_.data() + pos_, count * kDoubleSize);
            pos_ += count * kDoubleSize;
        } else {
            for (double& v : values) {
                std::uint64_t bits = 0;
                // Counts i from 7 down to 0, so the byte at pos_+7 ends up most significant, the
                // little-endian order the file uses.
                for (std::size_t i = kDoubleSize; i-- > 0;)
                    bits = (bits << 8) | byte(pos_ + i);
                v = std::bit_cast<double>(bits);
                pos_ += kDoubleSize;
            }
        }
        return values;
    }
    // Bytes are copied as they stand; a logic sample is one byte.
    std::vector<std::uint8_t> raw(std::size_t count) {
        need(count, 1);
        std::vector<std::uint8_t> values(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                         bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + count));
        pos_ += count;
        return values;
    }
    void skip(std::size_t count) {
        need(count, 1);
        pos_ += count;
    }

    [[noreturn]] void refuse(std::string reason) const { throw DataFileRefused(fileName_, std::move(reason)); }

private:
    // The caller has compared the announced body with the file; this only keeps a read in bounds.
    void need(std::size_t count, std::size_t size) const {
        // Dividing the remaining bytes by the element size, rather than multiplying count by size,
        // cannot overflow for any count. With 100 bytes left, 13 doubles are refused (100/8 = 12).
        if (count > (bytes_.size() - pos_) / size)
            refuse("Файл обрезан.");
    }

    std::string_view bytes_;
    const std::string& fileName_;
    std::size_t pos_ = 0;
};

} // namespace

// what() gets the generic format error that the window shows. The specific reason is kept apart
// and also folded into the three-line detailed text.
DataFileRefused::DataFileRefused(const std::string& fileName, std::string reason)
    : UserError(DataFileFormatError(fileName)), reason_(std::move(reason)),
      detailed_("Невозможно открыть выбранный файл:\r\n" + fileName + "\r\n" + reason_) {}

std::string DataFileFormatError(const std::string& fileName) {
    return "Невозможно открыть выбранный файл:\r\n" + fileName + "\r\n" + "Неизвестный формат файла.";
}

std::string EncodeDataFile(const DataFileContent& c) {
    std::string out;
    // Reserves for the head and both bodies in one step; a day of recorder points is large enough
    // that growing the string step by step would mean repeated copies.
    out.reserve(kDataFileHeadSize + (c.valuesA.size() + c.valuesB.size()) * kDoubleSize + c.busA.size() +
                c.busB.size());
    putByte(out, static_cast<std::uint8_t>(c.kind));
    switch (c.kind) {
    case DataFileKind::Oscilloscope:
    case DataFileKind::Spectrum:
        require(c.valuesA.size() == kDataFileAnalogValues && c.valuesB.size() == kDataFileAnalogValues,
                "oscilloscope and spectrum data: 1024 values per channel");
        putByte(out, channelFlags(c));
        putByte(out, c.rangeCodeA);
        putByte(out, c.rangeCodeB);
        // Written as a 32-bit little-endian value, so byte 4 holds 1 or 0 and bytes 5..7 are
        // always zero.
        putLittle32(out, c.tenBit ? 1u : 0u); // byte 4; bytes 5..7 carry nothing
        break;
    case DataFileKind::Recorder: {
        const std::size_t n = recorderCount(c);
        // The recorder head has no spare byte for the 10-bit flag, since bytes 4..7 hold N, so the
        // flag shares byte 1 with the channel bits.
        putByte(out, static_cast<std::uint8_t>(channelFlags(c) | (c.tenBit ? kRecorderTenBitBit : 0)));
        putByte(out, c.rangeCodeA);
        putByte(out, c.rangeCodeB);
        putBig32(out, static_cast<std::uint32_t>(n));
        break;
    }
    case DataFileKind::Logic: {
        const std::size_t n = c.busA.size();
        require(n <= kDataFileMaxLogicSamples, "logic data: more samples than the diagram holds");
        // Bus B must match bus A's length in mode 2 and be empty in every other mode, mirroring
        // what DecodeDataFile reads for each mode.
        require(c.busB.size() == (c.lanRegim == kDataFileTwoBusMode ? n : 0),
                "logic data: bus B as long as bus A in the two-bus mode only");
        putByte(out, c.lanRegim);
        // Bytes 2 and 3 are unused for logic and written as zero.
        putByte(out, 0);
        putByte(out, 0);
        putBig32(out, static_cast<std::uint32_t>(n));
        break;
    }
    default:
        throw std::invalid_argument("unknown data file kind");
    }
    // Bytes 8..11 hold the tag for every kind, so the decoder reads it at offset 8 before
    // branching on the kind.
    putLittle32(out, static_cast<std::uint32_t>(c.tag));
    if (c.kind == DataFileKind::Logic) {
        out.append(c.busA.begin(), c.busA.end());
        out.append(c.busB.begin(), c.busB.end());
    } else {
        putDoubles(out, c.valuesA);
        putDoubles(out, c.valuesB);
    }
    return out;
}

DataFileContent DecodeDataFile(std::string_view bytes, const std::string& fileName) {
    Reader in(bytes, fileName);
    // This must come first: Reader's byte, little32 and big32 do no bounds checks, and every later
    // head read lies within the first 12 bytes.
    if (bytes.size() < kDataFileHeadSize)
        in.refuse("Файл короче заголовка (" + std::to_string(kDataFileHeadSize) + " байт).");
    // The byte is checked before it is cast to DataFileKind, so c.kind only ever holds one of the
    // four enumerators.
    if (!isKnownKind(in.byte(0)))
        in.refuse("Неизвестный формат файла.");
    DataFileContent c;
    c.kind = static_cast<DataFileKind>(in.byte(0));
    const std::uint8_t flags = in.byte(1);
    c.tag = static_cast<std::int32_t>(in.little32(8));
    const std::size_t n = hasCountInHead(c.kind) ? in.big32(4) : kDataFileAnalogValues;
    // The limit is checked before the length test, so a corrupt head announcing billions of
    // samples is refused with this reason rather than as a cut-short file.
    if (c.kind == DataFileKind::Logic && n > kDataFileMaxLogicSamples)
        in.refuse("Число отсчетов в заголовке (" + std::to_string(n) + ") больше " +
                  std::to_string(kDataFileMaxLogicSamples) + ".");

    // The whole body the head announces must be there before anything is allocated for it.
    std::uint64_t blocks = 0; // runs of n values
    std::uint64_t valueSize = kDoubleSize;
    if (c.kind == DataFileKind::Logic) {
        c.lanRegim = flags;
        // Logic bodies are one byte per sample: one block of N for bus A, plus one for bus B in
        // mode 2 only.
        blocks = c.lanRegim == kDataFileTwoBusMode ? 2 : 1;
        valueSize = 1;
    } else {
        c.channelA = (flags & kChannelABit) != 0;
        c.channelB = (flags & kChannelBBit) != 0;
        const bool recorder = c.kind == DataFileKind::Recorder;
        // A recorder stores only the channels that are on. Oscilloscope and spectrum files always
        // carry both 1024-value blocks, whatever the flags say.
        blocks = recorder ? (c.channelA ? 1 : 0) + (c.channelB ? 1 : 0) : 2;
    }
    // Computed in 64 bits: N is at most 2^32-1 and blocks times valueSize at most 16, so the
    // product fits. A recorder with both channels on and N=1000 announces 12 + 2*1000*8 = 16012
    // bytes. Extra bytes beyond this are accepted and ignored.
    const std::uint64_t announced = kDataFileHeadSize + blocks * n * valueSize;
    if (bytes.size() < announced)
        in.refuse("Файл обрезан: по заголовку в нем " + std::to_string(announced) + " байт, а есть " +
                  std::to_string(bytes.size()) + ".");
    in.skip(kDataFileHeadSize);

    if (c.kind == DataFileKind::Logic) {
        c.busA = in.raw(n);
        if (c.lanRegim == kDataFileTwoBusMode)
            c.busB = in.raw(n);
        // Logic files return here, so the range codes and tenBit keep their defaults of zero and
        // false.
        return c;
    }
    c.rangeCodeA = in.byte(2);
    c.rangeCodeB = in.byte(3);
    if (c.kind == DataFileKind::Recorder) {
        c.tenBit = (flags & kRecorderTenBitBit) != 0;
        if (c.channelA)
            c.valuesA = in.doubles(n);
        if (c.channelB)
            c.valuesB = in.doubles(n);
    } else {
        // Only byte 4 is looked at; bytes 5..7 may hold anything.
        c.tenBit = in.byte(4) != 0;
        c.valuesA = in.doubles(n);
        c.valuesB = in.doubles(n);
    }
    return c;
}

void SaveDataFile(const std::filesystem::path& path, const DataFileContent& content) {
    // The whole file is encoded before any writing starts, so a content error throws
    // std::invalid_argument and leaves the disk untouched.
    WriteFileAtomically(path, EncodeDataFile(content));
}

DataFileContent LoadDataFile(const std::filesystem::path& path) {
    return DecodeDataFile(ReadWholeFile(path, kDataFileLimit), path.string());
}

} // namespace tralvex
