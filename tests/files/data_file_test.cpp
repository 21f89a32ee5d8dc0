/*
 * Pins the binary data-file format. EncodeDataFile and DecodeDataFile are checked against fixed
 * head bytes and total sizes for each kind, DecodeDataFile's refusals are checked for their
 * generic and detailed texts, and SaveDataFile, LoadDataFile and ReadWholeFile are checked against
 * real files. A file is a head of kDataFileHeadSize bytes followed by little-endian doubles for
 * analog kinds, or raw bytes for logic buses. Content is encoded, decoded and compared with
 * expectSame, which looks only at the fields its kind carries.
 */
#include "atomic_write.h"
#include "data_file.h"
#include "user_error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <numeric>
#include <string>
#include <unistd.h>

namespace tralvex {
namespace {

namespace fs = std::filesystem;

std::vector<double> ramp(std::size_t n, double start) {
    std::vector<double> v(n);
    // The 0.001 step and the subtracted third give doubles with no short binary form, so an exact
    // comparison after decoding shows the bits travel unchanged.
    for (std::size_t i = 0; i < n; ++i)
        v[i] = start + 0.001 * static_cast<double>(i) - 1.0 / 3.0;
    return v;
}

std::vector<std::uint8_t> bytePattern(std::size_t n, unsigned seed) {
    std::vector<std::uint8_t> v(n);
    // Multiplying by 37 and truncating to a byte cycles through all 256 values, and the seed
    // offsets bus B from bus A.
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(i * 37 + seed);
    return v;
}

std::string head(const std::string& bytes) {
    return bytes.substr(0, kDataFileHeadSize);
}

void expectSame(const DataFileContent& a, const DataFileContent& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.tag, b.tag);
    // Logic content carries no channel flags or analog values, so only lanRegim and the two buses
    // are compared.
    if (a.kind == DataFileKind::Logic) {
        EXPECT_EQ(a.lanRegim, b.lanRegim);
        EXPECT_EQ(a.busA, b.busA);
        EXPECT_EQ(a.busB, b.busB);
        return;
    }
    EXPECT_EQ(a.channelA, b.channelA);
    EXPECT_EQ(a.channelB, b.channelB);
    EXPECT_EQ(a.tenBit, b.tenBit);
    EXPECT_EQ(a.rangeCodeA, b.rangeCodeA);
    EXPECT_EQ(a.rangeCodeB, b.rangeCodeB);
    EXPECT_EQ(a.valuesA, b.valuesA); // bit for bit: doubles travel unchanged
    EXPECT_EQ(a.valuesB, b.valuesB);
}

TEST(DataFile, EveryKindComesBackAsItWasSavedWithItsHeadLaidOutByteForByte) {
    DataFileContent osc{.kind = DataFileKind::Oscilloscope,
                        .channelA = true,
                        .channelB = true,
                        .tenBit = true,
                        .rangeCodeA = 20,
                        .rangeCodeB = 5,
                        .valuesA = ramp(1024, -5.0),
                        .valuesB = ramp(1024, 7.0),
                        .tag = 100};
    // Channel A is off, yet 1024 zeros are supplied. Oscilloscope and spectrum files always hold
    // both channels, so the size stays 12 + 2 × 1024 × 8 = 16396 bytes.
    DataFileContent spectrum{.kind = DataFileKind::Spectrum,
                             .channelA = false,
                             .channelB = true,
                             .rangeCodeA = 200,
                             .rangeCodeB = 1,
                             .valuesA = std::vector<double>(1024, 0.0),
                             .valuesB = ramp(1024, 0.25),
                             .tag = 10000};
    DataFileContent recorderBoth{.kind = DataFileKind::Recorder,
                                 .channelA = true,
                                 .channelB = true,
                                 .tenBit = true,
                                 .rangeCodeA = 50,
                                 .rangeCodeB = 2,
                                 .valuesA = ramp(700, 1.0),
                                 .valuesB = ramp(700, -1.0),
                                 .tag = 1};
    // Unlisted fields keep their defaults, so only channel B is on and its 3 values are the whole
    // body: 12 + 3 × 8 = 36 bytes.
    DataFileContent recorderB{.kind = DataFileKind::Recorder,
                              .channelB = true,
                              .rangeCodeA = 5,
                              .rangeCodeB = 10,
                              .valuesB = ramp(3, 2.0),
                              .tag = 500};
    // lanRegim 2 stores both buses at 512 bytes each, giving 12 + 1024 bytes. The lanRegim 0 case
    // below stores bus A alone, at the largest allowed sample count.
    DataFileContent logicTwoBuses{
        .kind = DataFileKind::Logic, .lanRegim = 2, .busA = bytePattern(512, 1), .busB = bytePattern(512, 9), .tag = 0};
    DataFileContent logicGenerator{
        .kind = DataFileKind::Logic, .lanRegim = 0, .busA = bytePattern(kDataFileMaxLogicSamples, 3), .tag = -7};

    const struct {
        const char* name;
        DataFileContent content;
        std::string head;
        std::size_t size;
    } cases[] = {
        {"oscilloscope", osc, std::string("\xF1\x03\x14\x05\x01\0\0\0\x64\0\0\0", 12), 12 + 16384},
        {"spectrum", spectrum, std::string("\xE2\x02\xC8\x01\0\0\0\0\x10\x27\0\0", 12), 12 + 16384},
        {"recorder, both channels", recorderBoth, std::string("\xD3\x13\x32\x02\0\0\x02\xBC\x01\0\0\0", 12),
         12 + 2 * 700 * 8},
        {"recorder, channel B only", recorderB, std::string("\xD3\x02\x05\x0A\0\0\0\x03\xF4\x01\0\0", 12), 12 + 3 * 8},
        {"logic, two buses", logicTwoBuses, std::string("\xC4\x02\0\0\0\0\x02\0\0\0\0\0", 12), 12 + 1024},
        {"logic, generator mode", logicGenerator, std::string("\xC4\0\0\0\0\x01\x90\0\xF9\xFF\xFF\xFF", 12),
         12 + kDataFileMaxLogicSamples},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = EncodeDataFile(c.content);
        EXPECT_EQ(head(bytes), c.head);
        EXPECT_EQ(bytes.size(), c.size);
        expectSame(DecodeDataFile(bytes, "x.dat"), c.content);
    }
}

TEST(DataFile, ValuesFollowTheHeadLittleEndianAndUndefinedHeadBytesAreIgnored) {
    DataFileContent osc{.kind = DataFileKind::Oscilloscope,
                        .channelA = true,
                        .valuesA = std::vector<double>(1024, 1.0),
                        .valuesB = std::vector<double>(1024, -2.0)};
    std::string bytes = EncodeDataFile(osc);
    EXPECT_EQ(bytes.substr(12, 8), std::string("\0\0\0\0\0\0\xF0\x3F", 8));      // 1.0
    EXPECT_EQ(bytes.substr(12 + 8192, 8), std::string("\0\0\0\0\0\0\0\xC0", 8)); // -2.0
    // Head bytes 5 to 7 are overwritten with arbitrary values, and the decode must still equal the
    // original. valuesB survives although channelB is off, because oscilloscope files always store
    // both channels.
    bytes[5] = '\x55';
    bytes[6] = '\x66';
    bytes[7] = '\x77';
    expectSame(DecodeDataFile(bytes, "x.dat"), osc);
}

// A recorder file with a channel on and no points reads as an empty record (found by fuzzing:
// copying zero values into an empty vector passed a null pointer to memcpy).
TEST(DataFile, ARecorderFileWithoutPointsReadsAsEmpty) {
    const std::string bytes("\xD3\x11\x32\x00\x00\x00\x00\x00\x2E\x00\x00\x00", 12);
    const DataFileContent content = DecodeDataFile(bytes, "x.dat");
    // Channel A is reported as on while both value vectors stay empty, and the read does not fail.
    EXPECT_TRUE(content.channelA);
    EXPECT_TRUE(content.valuesA.empty());
    EXPECT_TRUE(content.valuesB.empty());
}

TEST(DataFile, FilesNoSaveCanProduceAreRefusedWithTheFormatError) {
    // Both channels are off here, yet the oscilloscope file still encodes all 2 × 1024 values.
    const std::string osc =
        EncodeDataFile({.kind = DataFileKind::Oscilloscope, .valuesA = ramp(1024, 0), .valuesB = ramp(1024, 0)});
    const std::string rec = EncodeDataFile({.kind = DataFileKind::Recorder,
                                            .channelA = true,
                                            .channelB = true,
                                            .valuesA = ramp(10, 0),
                                            .valuesB = ramp(10, 0)});
    const std::string twoBuses = EncodeDataFile(
        {.kind = DataFileKind::Logic, .lanRegim = 2, .busA = bytePattern(64, 0), .busB = bytePattern(64, 1)});
    std::string unknownKind = osc;
    unknownKind[0] = '\xF2';
    std::string recHugeCount = rec;
    // Four 0xFF bytes at offset 4 make the stated count 4294967295. With both channels on, that
    // claims 12 + 2 × 8 × 4294967295 = 68719476732 bytes. The expected message shows the full
    // product, so it is computed wider than 32 bits.
    recHugeCount.replace(4, 4, "\xFF\xFF\xFF\xFF");
    // The buffer is one byte longer than the largest logic file, so the refusal comes from the
    // sample-count bound and not from a short file.
    std::string logicTooLong(12 + kDataFileMaxLogicSamples + 1, '\0');
    logicTooLong.replace(0, 8, std::string("\xC4\x01\0\0\0\x01\x90\x01", 8)); // 102 401 samples, all present

    // The window shows the format error alone; the reason is for the command line.
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"empty", "", "Файл короче заголовка (12 байт)."},
        {"head cut short", osc.substr(0, 11), "Файл короче заголовка (12 байт)."},
        {"unknown kind", unknownKind, "Неизвестный формат файла."},
        {"zero kind", std::string(12 + 16384, '\0'), "Неизвестный формат файла."},
        {"oscilloscope one byte short", osc.substr(0, osc.size() - 1),
         "Файл обрезан: по заголовку в нем 16396 байт, а есть 16395."},
        {"recorder channel B cut short", rec.substr(0, rec.size() - 8),
         "Файл обрезан: по заголовку в нем 172 байт, а есть 164."},
        {"recorder count far beyond the file", recHugeCount,
         "Файл обрезан: по заголовку в нем 68719476732 байт, а есть 172."},
        {"logic bus B missing", twoBuses.substr(0, 12 + 64), "Файл обрезан: по заголовку в нем 140 байт, а есть 76."},
        {"logic count above the diagram", logicTooLong, "Число отсчетов в заголовке (102401) больше 102400."},
    };
    // what() is the same generic text for every case, with the path set between CRLF breaks.
    // reason() carries the specific cause, and detailedText() joins the two. For example, the
    // recorder cut expects 12 + 2 × 10 × 8 = 172 bytes and finds 164 after one value is dropped,
    // and the logic cut expects 12 + 2 × 64 = 140 and finds 76.
    const std::string expected = "Невозможно открыть выбранный файл:\r\n/data/bad.dat\r\nНеизвестный формат файла.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            DecodeDataFile(c.bytes, "/data/bad.dat");
            ADD_FAILURE() << "accepted";
        } catch (const DataFileRefused& error) {
            EXPECT_EQ(error.what(), expected);
            EXPECT_EQ(error.reason(), c.reason);
            EXPECT_EQ(error.detailedText(), "Невозможно открыть выбранный файл:\r\n/data/bad.dat\r\n" + c.reason);
        }
    }
}

TEST(DataFile, ContentThatDoesNotFitItsLayoutIsNeverWritten) {
    const fs::path dir = fs::temp_directory_path() / ("tralvex_data_file_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "kept.dat";
    WriteFileAtomically(file, "old contents");

    // Each item breaks its kind's layout: a 512-value oscilloscope channel, values for recorder
    // channel B while it is off, and a bus B under lanRegim 0. Every save must throw
    // invalid_argument, and the old contents must remain.
    const DataFileContent bad[] = {
        {.kind = DataFileKind::Oscilloscope, .valuesA = ramp(512, 0), .valuesB = ramp(1024, 0)},
        {.kind = DataFileKind::Recorder, .channelA = true, .valuesA = ramp(4, 0), .valuesB = ramp(4, 0)},
        {.kind = DataFileKind::Logic, .lanRegim = 0, .busA = bytePattern(8, 0), .busB = bytePattern(8, 0)},
    };
    for (const DataFileContent& content : bad)
        EXPECT_THROW(SaveDataFile(file, content), std::invalid_argument);
    EXPECT_EQ(ReadWholeFile(file), "old contents");

    // The default lanRegim with only bus A is a layout that saves and loads back unchanged.
    const DataFileContent good{.kind = DataFileKind::Logic, .busA = bytePattern(8, 0)};
    SaveDataFile(file, good);
    expectSame(LoadDataFile(file), good);
    // A missing folder is reported as a UserError, not as invalid_argument.
    EXPECT_THROW(SaveDataFile(dir / "missing" / "x.dat", good), UserError);
    fs::remove_all(dir);
}

// Reading checks what the path is before sizing a buffer: a folder tells an absurd size.
TEST(DataFile, AFolderIsRefusedByNameNotByAnAllocationFailure) {
    const fs::path dir = fs::temp_directory_path() / ("tralvex_folder_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Both readers are wrapped in std::function so that one loop can run them. Each must throw a
    // UserError whose message names the folder.
    for (const auto& read :
         {std::function<void()>([&] { ReadWholeFile(dir); }), std::function<void()>([&] { LoadDataFile(dir); })}) {
        try {
            read();
            ADD_FAILURE() << "read a folder";
        } catch (const UserError& e) {
            EXPECT_NE(std::string(e.what()).find(dir.string()), std::string::npos) << e.what();
        }
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace tralvex
