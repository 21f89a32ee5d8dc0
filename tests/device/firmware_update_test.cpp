/*
 * Tests RunFirmwareUpdate against a simulated instrument, and ReadFirmwareImage against files in a
 * per-process temporary folder. parseLog splits the instrument's command log into one-byte
 * commands before the first block header, the blocks with the sizes of their data writes, and the
 * commands after. The tests compare these parts with the expected sequence, the flashed image, the
 * observer's calls and the simulated clock. Injected faults and refused image sizes check which
 * errors are raised and what reaches the instrument before the update stops.
 */
#include "firmware_update.h"
#include "session_fixture.h"
#include "user_error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace tralvex {
namespace {

using testing::SimulatedSession;
namespace fs = std::filesystem;

// i * 7 repeats every 256 bytes, and adding i / 256 shifts each following 256-byte run. A write
// that is repeated or misplaced by one run therefore changes the flashed image.
std::vector<std::uint8_t> imageOf(std::size_t size) {
    std::vector<std::uint8_t> image(size);
    for (std::size_t i = 0; i < size; ++i)
        image[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
    return image;
}

// One block as the loader received it: header number and length, and the sizes of the writes
// that carried its data.
struct BlockSeen {
    int number;
    int length;
    std::vector<std::size_t> writes;
    bool operator==(const BlockSeen&) const = default;
};

struct UpdateSeen {
    std::vector<int> before; // one-byte commands before the first header
    std::vector<BlockSeen> blocks;
    std::vector<int> after; // one-byte commands after the last block
};

// Each log entry must be non-empty, since its first byte is read. A header is a four-byte
// cmdUpdateBlock command carrying the block number and a big-endian length.
UpdateSeen parseLog(const std::vector<CommandBytes>& log) {
    UpdateSeen seen;
    std::size_t i = 0;
    for (; i < log.size() && !(log[i][0] == cmdUpdateBlock && log[i].size() == 4); ++i)
        seen.before.push_back(log[i][0]);
    while (i < log.size() && log[i][0] == cmdUpdateBlock && log[i].size() == 4) {
        BlockSeen b{log[i][1], (log[i][2] << 8) | log[i][3], {}};
        ++i;
        // The writes that follow a header are taken until their sizes reach its length. A
        // zero-length closing header takes none, and data writes that happen to look like headers
        // are consumed by length, not mistaken for headers.
        for (std::size_t got = 0; got < static_cast<std::size_t>(b.length) && i < log.size(); ++i) {
            b.writes.push_back(log[i].size());
            got += log[i].size();
        }
        seen.blocks.push_back(b);
    }
    for (; i < log.size(); ++i)
        seen.after.push_back(log[i][0]);
    return seen;
}

struct Recorded {
    std::vector<std::string> statuses;
    // -1 shows that the maximum callback was never called.
    int maximum = -1;
    std::vector<int> positions;
    FirmwareUpdateObserver observer() {
        return {[this](const std::string& s) { statuses.push_back(s); }, [this](int m) { maximum = m; },
                [this](int p) { positions.push_back(p); }};
    }
};

TEST(FirmwareUpdate, SendsTheImageInBlocksWithSplitWritesAndClosingHeaders) {
    struct Case {
        std::size_t size;
        std::vector<BlockSeen> firstBlocks; // the blocks that carry data, and the closing ones
        int maximum;
    };
    std::vector<BlockSeen> full;
    // Blocks carry 512 bytes, sent as writes of at most 256. 16384 bytes make 32 full blocks,
    // followed by closing headers 32 and 33.
    for (int n = 0; n < 32; ++n)
        full.push_back({n, 512, {256, 256}});
    full.push_back({32, 0, {}});
    full.push_back({33, 0, {}});
    const Case cases[] = {
        {16384, full, 32},
        {1000, {{0, 512, {256, 256}}, {1, 488, {256, 232}}, {2, 0, {}}}, 1},
        {200, {{0, 200, {200}}, {1, 0, {}}}, 0},
    };
    for (const Case& c : cases) {
        SimulatedSession s;
        ASSERT_TRUE(s.session.UsbOpen());
        const std::vector<std::uint8_t> image = imageOf(c.size);
        Recorded rec;
        const Nanos started = s.clock.now();
        RunFirmwareUpdate(s.session, s.clock, image, rec.observer());

        const UpdateSeen seen = parseLog(s.instrument.commandLog());
        // The instrument is asked for its status, switched to its loader and asked again before
        // the first header. One update-mode command after the last block brings it back out of the
        // loader.
        EXPECT_EQ(seen.before, (std::vector<int>{cmdStatus, cmdUpdateMode, cmdStatus})) << c.size;
        EXPECT_EQ(seen.blocks, c.firstBlocks) << c.size;
        EXPECT_EQ(seen.after, std::vector<int>{cmdUpdateMode}) << c.size;
        EXPECT_EQ(s.instrument.flashedImage(), image) << c.size;
        EXPECT_FALSE(s.instrument.inLoader());

        EXPECT_EQ(rec.statuses,
                  (std::vector<std::string>{kUpdateLoadingLoaderText, kUpdateLoadingImageText, kUpdateDoneText}));
        EXPECT_EQ(rec.maximum, c.maximum);
        ASSERT_EQ(rec.positions.size(), c.firstBlocks.size() + 1);
        EXPECT_EQ(rec.positions.front(), 0);
        // For 16384 bytes: 34 headers, maximum 32, and 35 positions running from 0 to 33.
        EXPECT_EQ(rec.positions.back(), static_cast<int>(c.firstBlocks.size()) - 1);
        // 100 ms for the loader to start, 60 ms before every acknowledgement.
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(s.clock.now() - started);
        // For 16384 bytes the simulated clock must advance at least 100 + 60 × 34 = 2140 ms.
        EXPECT_GE(waited.count(), 100 + 60 * static_cast<long long>(c.firstBlocks.size())) << c.size;
    }
}

TEST(FirmwareUpdate, AnInstrumentAlreadyInItsLoaderGetsTheImageAtOnce) {
    sim::Scenario sc = sim::Scenario::builtIn();
    sc.startInLoader = true;
    SimulatedSession s(sc);
    ASSERT_TRUE(s.session.UsbOpen());
    Recorded rec;
    // 600 bytes give blocks of 512 and 88 plus one closing header. Only a status command precedes
    // them, and no loader-loading status is reported.
    RunFirmwareUpdate(s.session, s.clock, imageOf(600), rec.observer());
    const UpdateSeen seen = parseLog(s.instrument.commandLog());
    EXPECT_EQ(seen.before, std::vector<int>{cmdStatus});
    EXPECT_EQ(seen.blocks.size(), 3u);
    EXPECT_EQ(rec.statuses, (std::vector<std::string>{kUpdateLoadingImageText, kUpdateDoneText}));
    EXPECT_EQ(s.instrument.flashedImage(), imageOf(600));
}

TEST(FirmwareUpdate, StopsWithItsMessagesOnAFailedAcknowledgementOrNoInstrumentAnswer) {
    {
        SimulatedSession s;
        ASSERT_TRUE(s.session.UsbOpen());
        sim::InstrumentFaults faults;
        faults.failAckBlock = 3;
        s.instrument.setFaults(faults);
        try {
            RunFirmwareUpdate(s.session, s.clock, imageOf(4096));
            FAIL() << "no error";
        } catch (const UserError& e) {
            EXPECT_STREQ(e.what(), kUpdateFailedText);
        }
        const UpdateSeen seen = parseLog(s.instrument.commandLog());
        // Blocks 0 to 3 are sent and the update stops at the refused acknowledgement, leaving the
        // instrument in its loader.
        ASSERT_EQ(seen.blocks.size(), 4u); // nothing after the refused block
        EXPECT_EQ(seen.blocks.back().number, 3);
        EXPECT_TRUE(seen.after.empty());
        EXPECT_TRUE(s.instrument.inLoader()); // the next start-up reports it
    }
    {
        SimulatedSession s;
        ASSERT_TRUE(s.session.UsbOpen());
        sim::InstrumentFaults faults;
        faults.ignoreStatus = true;
        s.instrument.setFaults(faults);
        try {
            RunFirmwareUpdate(s.session, s.clock, imageOf(1000));
            FAIL() << "no error";
        } catch (const UserError& e) {
            EXPECT_STREQ(e.what(), kLoaderNotEnteredText);
        }
        // Only the first status command is logged; the loader is never asked for.
        EXPECT_EQ(s.instrument.commandLog().size(), 1u);
        EXPECT_FALSE(s.instrument.inLoader());
    }
    // Images over 16384 bytes, empty ones and one-byte ones are refused before any command reaches
    // the instrument.
    for (std::size_t size : {16385u, 0u, 1u}) {
        SimulatedSession s;
        ASSERT_TRUE(s.session.UsbOpen());
        EXPECT_THROW(RunFirmwareUpdate(s.session, s.clock, imageOf(size)), UserError) << size;
        EXPECT_TRUE(s.instrument.commandLog().empty()) << size;
    }
}

class FirmwareFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tralvex_firmware_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // Owner rights are restored on the folder so remove_all can delete its entries; ec absorbs
        // a failure.
        fs::permissions(dir_, fs::perms::owner_all, ec);
        fs::remove_all(dir_);
    }
    fs::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    fs::path dir_;
};

TEST_F(FirmwareFileTest, ReadsImagesUpTo16KWithTheVersionInTheLastTwoBytes) {
    std::vector<std::uint8_t> bytes = imageOf(16384);
    bytes[16382] = 0x02;
    bytes[16383] = 0x05;
    const fs::path p = write("full.bin", bytes);
    // The image is made read-only, since reading it needs no write access.
    fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const FirmwareImage image = ReadFirmwareImage(p);
    EXPECT_EQ(image.bytes, bytes);
    EXPECT_EQ(image.version.major, 2);
    EXPECT_EQ(image.version.minor, 5);
}

TEST_F(FirmwareFileTest, RefusesLargerFilesAndFilesThatCannotBeOpened) {
    const std::pair<fs::path, const char*> refused[] = {
        {write("big.bin", imageOf(16385)), kFirmwareSizeErrorText},
        {dir_ / "missing.bin", kFirmwareSizeErrorText},
        {dir_, kFirmwareSizeErrorText},
        {write("empty.bin", {}), kFirmwareTooShortText},
        {write("one.bin", imageOf(1)), kFirmwareTooShortText},
    };
    for (const auto& [p, text] : refused) {
        try {
            ReadFirmwareImage(p);
            ADD_FAILURE() << p << " accepted";
        } catch (const UserError& e) {
            EXPECT_STREQ(e.what(), text) << p;
        }
    }
    // The size message is pinned exactly, including its \r\n line breaks.
    EXPECT_EQ(std::string(kFirmwareSizeErrorText), "Невозможно открыть файл.+\r\nВозможно, выбранный файл не является "
                                                   "прошивкой.\r\nРазмер файла прошивки не должен превышать 16 КБайт.");
}

} // namespace
} // namespace tralvex
