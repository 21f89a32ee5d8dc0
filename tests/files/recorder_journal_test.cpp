// The recorder's crash journal: what is written reads back, a tail torn by a kill is dropped with
// everything before it kept, a foreign or damaged head is refused, and the writer puts the points
// on the disk, removes the file on a clean end and reports a failed write once.
#include "recorder_journal.h"
#include "recorder_journal_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tralvex;
namespace fs = std::filesystem;

RecorderJournalHead bothChannels() {
    return {.channelA = true,
            .channelB = true,
            .tenBit = true,
            .rangeCodeA = 20,
            .rangeCodeB = 5,
            .tag = 100,
            .period = 1.0,
            .startTime = 1'700'000'000};
}

std::vector<double> ramp(std::size_t n, double from) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = from + 0.25 * static_cast<double>(i);
    return v;
}

// A journal of `chunks` chunks of `n` points; the byte offset where each chunk ends.
std::string journal(const RecorderJournalHead& head, int chunks, std::size_t n,
                    std::vector<std::size_t>* ends = nullptr) {
    std::string bytes = EncodeJournalHead(head);
    for (int c = 0; c < chunks; ++c) {
        AppendJournalChunk(bytes, head, ramp(n, 100.0 * c), ramp(n, -100.0 * c));
        if (ends)
            ends->push_back(bytes.size());
    }
    return bytes;
}

fs::path tempFolder() {
    std::string pattern = (fs::temp_directory_path() / "journal-test-XXXXXX").string();
    return mkdtemp(pattern.data());
}

TEST(RecorderJournal, ReadsBackHeadAndPointsOfEitherChannelSet) {
    RecorderJournalHead onlyB = bothChannels();
    onlyB.channelA = false;
    onlyB.tenBit = false;
    onlyB.tag = 1;
    onlyB.period = 0.01;
    onlyB.startTime = -5; // before 1970 still reads back
    for (const RecorderJournalHead& head : {bothChannels(), onlyB}) {
        const RecorderJournalContent read = DecodeRecorderJournal(journal(head, 3, 256), "r.journal");
        EXPECT_FALSE(read.tornTail);
        EXPECT_EQ(read.head.channelA, head.channelA);
        EXPECT_EQ(read.head.channelB, head.channelB);
        EXPECT_EQ(read.head.tenBit, head.tenBit);
        EXPECT_EQ(read.head.rangeCodeA, head.rangeCodeA);
        EXPECT_EQ(read.head.rangeCodeB, head.rangeCodeB);
        EXPECT_EQ(read.head.tag, head.tag);
        EXPECT_EQ(read.head.period, head.period);
        EXPECT_EQ(read.head.startTime, head.startTime);
        // The content is a recorder data file's: it encodes and decodes as one.
        const DataFileContent& data = read.data;
        EXPECT_EQ(data.kind, DataFileKind::Recorder);
        EXPECT_EQ(data.tag, head.tag);
        EXPECT_EQ(data.rangeCodeA, head.rangeCodeA);
        ASSERT_EQ(read.points(), 768u);
        std::vector<double> expectA, expectB;
        for (int c = 0; c < 3; ++c) {
            const std::vector<double> a = ramp(256, 100.0 * c), b = ramp(256, -100.0 * c);
            expectA.insert(expectA.end(), a.begin(), a.end());
            expectB.insert(expectB.end(), b.begin(), b.end());
        }
        EXPECT_EQ(data.valuesA, head.channelA ? expectA : std::vector<double>{});
        EXPECT_EQ(data.valuesB, expectB);
        const DataFileContent file = DecodeDataFile(EncodeDataFile(data), "r.dat");
        EXPECT_EQ(file.valuesB, data.valuesB);
        EXPECT_EQ(file.channelA, head.channelA);
    }
    // A recording killed before its first write leaves the head alone: no points, nothing torn.
    const RecorderJournalContent empty = DecodeRecorderJournal(EncodeJournalHead(bothChannels()), "r.journal");
    EXPECT_EQ(empty.points(), 0u);
    EXPECT_FALSE(empty.tornTail);
}

TEST(RecorderJournal, ATornOrDamagedChunkEndsTheReadingAndKeepsWhatCameBefore) {
    std::vector<std::size_t> ends;
    const std::string whole = journal(bothChannels(), 4, 20, &ends);
    // Cut anywhere, as a kill in the middle of a write leaves the file.
    for (std::size_t cut = kJournalHeadSize; cut <= whole.size(); ++cut) {
        std::size_t intact = 0;
        while (intact < ends.size() && ends[intact] <= cut)
            ++intact;
        const RecorderJournalContent read = DecodeRecorderJournal(std::string_view(whole).substr(0, cut), "r.journal");
        ASSERT_EQ(read.points(), intact * 20) << cut;
        ASSERT_EQ(read.data.valuesB.size(), read.data.valuesA.size()) << cut;
        ASSERT_EQ(read.tornTail, cut != kJournalHeadSize && (intact == 0 || ends[intact - 1] != cut)) << cut;
    }
    // A flipped bit in the third chunk's values, in its count, or a zero count: two chunks stay.
    for (std::size_t at : {ends[1] + kJournalChunkHeadSize + 133, ends[1] + 1, ends[1]}) {
        std::string damaged = whole;
        damaged[at] = at == ends[1] ? char(0) : static_cast<char>(damaged[at] ^ 0x10);
        if (at == ends[1])
            damaged[at + 1] = damaged[at + 2] = damaged[at + 3] = 0;
        const RecorderJournalContent read = DecodeRecorderJournal(damaged, "r.journal");
        EXPECT_EQ(read.points(), 40u) << at;
        EXPECT_TRUE(read.tornTail) << at;
        EXPECT_EQ(read.data.valuesA.back(), ramp(20, 100.0).back()) << at;
    }
}

TEST(RecorderJournal, AForeignOrDamagedHeadIsRefusedInWords) {
    const std::string good = journal(bothChannels(), 1, 10);
    // A changed byte of the head with its check made to match again.
    auto rewritten = [&good](std::size_t at, char value) {
        std::string bytes = good;
        bytes[at] = value;
        const std::uint32_t crc = Crc32(std::string_view(bytes).substr(0, kJournalHeadSize - 4));
        for (int i = 0; i < 4; ++i)
            bytes[kJournalHeadSize - 4 + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (8 * i));
        return bytes;
    };
    std::string flipped = good;
    flipped[17] ^= 1; // the Tag, its check left as it was
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "это не журнал самописца."},
        {"a data file", std::string("\xD3\x03\x14\x05", 4) + std::string(60, '\0'), "это не журнал самописца."},
        {"cut inside the head", good.substr(0, kJournalHeadSize - 1), "это не журнал самописца."},
        {"head check fails", flipped, "заголовок журнала повреждён."},
        {"newer layout", rewritten(8, 2), "журнал записан другой версией программы."},
        {"no channel", rewritten(10, 0), "заголовок журнала повреждён."},
        {"unknown flag", rewritten(10, 0x0B), "заголовок журнала повреждён."},
        {"Tag 0", rewritten(16, 0), "заголовок журнала повреждён."},
        {"period not a number", rewritten(27, char(0xFF)), "заголовок журнала повреждён."},
    };
    for (const auto& c : cases) {
        try {
            DecodeRecorderJournal(c.bytes, "/data/recorder.journal");
            ADD_FAILURE() << c.what << " was read";
        } catch (const RecorderJournalRefused& refused) {
            EXPECT_EQ(std::string(refused.what()),
                      std::string("Журнал записи самописца /data/recorder.journal не может быть прочитан:\r\n") +
                          c.reason)
                << c.what;
        }
    }
    EXPECT_NO_THROW(DecodeRecorderJournal(rewritten(17, 1), "r.journal")); // the helper keeps a good head good
}

TEST(RecorderJournalWriter, PutsThePointsOnTheDiskAndRemovesTheFileOnACleanEnd) {
    const fs::path folder = tempFolder();
    const fs::path path = folder / "data" / "recorder.journal"; // the folder is made
    {
        RecorderJournalWriter writer(path, bothChannels(), std::chrono::hours(1));
        writer.flush();
        EXPECT_EQ(LoadRecorderJournal(path).points(), 0u); // the head is there at once
        writer.append(ramp(256, 0), ramp(256, 1));
        writer.append(ramp(3, 7), ramp(3, 8));
        writer.flush();
        // What a kill now would leave: both frames, read from the file while it is open.
        const RecorderJournalContent read = LoadRecorderJournal(path);
        ASSERT_EQ(read.points(), 259u);
        EXPECT_EQ(read.data.valuesA[256], 7.0);
        EXPECT_EQ(read.data.valuesB[0], 1.0);
        EXPECT_FALSE(writer.takeFailure());
        writer.discard();
        EXPECT_FALSE(fs::exists(path));
    }
    {
        // Without discard() the file stays with everything appended, written at the end.
        RecorderJournalWriter writer(path, bothChannels(), std::chrono::hours(1));
        writer.append(ramp(10, 0), ramp(10, 0));
    }
    EXPECT_EQ(LoadRecorderJournal(path).points(), 10u);
    {
        // The thread writes on its own every interval.
        const fs::path timed = folder / "timed.journal";
        RecorderJournalWriter writer(timed, bothChannels(), std::chrono::milliseconds(20));
        writer.append(ramp(5, 0), ramp(5, 0));
        auto written = [&timed] { return fs::exists(timed) ? LoadRecorderJournal(timed).points() : 0u; };
        for (int i = 0; i < 500 && written() < 5; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(written(), 5u);
        writer.discard();
    }
    fs::remove_all(folder);
}

TEST(RecorderJournalWriter, AFailedWriteIsReportedOnceAndAppendingGoesOn) {
    const fs::path folder = tempFolder();
    std::ofstream(folder / "file") << "x";
    RecorderJournalWriter writer(folder / "file" / "recorder.journal", bothChannels(), std::chrono::hours(1));
    writer.flush();
    const std::optional<std::string> failure = writer.takeFailure();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->rfind("Не удалось создать журнал записи самописца " + (folder / "file").string(), 0), 0u)
        << *failure;
    EXPECT_NE(failure->find("Запись продолжается"), std::string::npos);
    writer.append(ramp(4, 0), ramp(4, 0));
    writer.flush();
    EXPECT_FALSE(writer.takeFailure());
    writer.discard();
    fs::remove_all(folder);
}

} // namespace
