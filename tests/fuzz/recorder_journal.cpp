// The recorder's crash journal: any bytes read or are refused with a UserError; what reads has
// channels of one length, saves as a recorder data file, and reads back the same when written
// again as a journal.
#include "recorder_journal.h"
#include "data_file.h"
#include "fuzz_check.h"
#include "user_error.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

using namespace tralvex;
using tralvex::fuzz::Check;

namespace {

bool sameDoubles(const std::vector<double>& x, const std::vector<double>& y) {
    // Bit for bit: a NaN read from a journal is written back as the same NaN.
    return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin(),
                                              [](double p, double q) { return std::memcmp(&p, &q, sizeof p) == 0; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    RecorderJournalContent read;
    try {
        read = DecodeRecorderJournal(bytes, "r.journal");
    } catch (const UserError&) {
        return 0;
    }
    const DataFileContent& c = read.data;
    Check(c.kind == DataFileKind::Recorder, "a journal reads as recorder data");
    Check(c.channelA || c.channelB, "a journal has a channel");
    Check(c.valuesA.size() == (c.channelA ? read.points() : 0) && c.valuesB.size() == (c.channelB ? read.points() : 0),
          "the channels that are on are of one length, the others empty");
    const DataFileContent file = DecodeDataFile(EncodeDataFile(c), "r.dat");
    Check(sameDoubles(file.valuesA, c.valuesA) && sameDoubles(file.valuesB, c.valuesB), "saved as a data file");

    std::string again = EncodeJournalHead(read.head);
    for (std::size_t at = 0; at < read.points(); at += kJournalMaxChunkPoints) {
        const std::size_t n = std::min<std::size_t>(kJournalMaxChunkPoints, read.points() - at);
        const auto part = [at, n](const std::vector<double>& v) {
            return v.empty() ? std::span<const double>() : std::span<const double>(v).subspan(at, n);
        };
        AppendJournalChunk(again, read.head, part(c.valuesA), part(c.valuesB));
    }
    const RecorderJournalContent reread = DecodeRecorderJournal(again, "r.journal");
    Check(!reread.tornTail && sameDoubles(reread.data.valuesA, c.valuesA) &&
              sameDoubles(reread.data.valuesB, c.valuesB) && reread.head.tag == read.head.tag &&
              reread.head.startTime == read.head.startTime &&
              std::memcmp(&reread.head.period, &read.head.period, sizeof(double)) == 0,
          "a journal read and written again reads the same");
    return 0;
}
