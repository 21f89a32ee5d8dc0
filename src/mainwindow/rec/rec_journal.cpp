// The recorder's crash journal: every frame's points also go to a file the shell names, written
// to the disk by the journal's own thread, so a crash loses at most its last seconds. A failed
// write costs the journal, never the recording.

#include "common/analog_data_file.h"
#include "error_reporter.h"
#include "rec/rec_page.h"
#include "recorder_journal_writer.h"

#include <QTimer>

#include <chrono>

namespace tralvex {

void RecPage::startJournal() {
    endJournal();
    const std::filesystem::path path = ctx.shell.recorderJournalFile();
    if (path.empty())
        return;
    const DataFileContent file = AnalogDataFileHead(*this, DataFileKind::Recorder, ctx);
    const RecorderJournalHead head{
        .channelA = ctx.acq.ChannelOnA,
        .channelB = ctx.acq.ChannelOnB,
        .tenBit = file.tenBit,
        .rangeCodeA = file.rangeCodeA,
        .rangeCodeB = file.rangeCodeB,
        .tag = RecordTag,
        .period = RecordPeriod,
        .startTime =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count(),
    };
    journal = std::make_unique<RecorderJournalWriter>(path, head);
}

void RecPage::appendToJournal() {
    if (!journal)
        return;
    journal->append(pointsA, pointsB);
    // Told after the frame: a box shown inside it would hold up the stream until it is closed.
    if (std::optional<std::string> failure = journal->takeFailure())
        QTimer::singleShot(0, this, [this, text = QString::fromStdString(*failure)] { reportError(window(), text); });
}

void RecPage::endJournal() {
    if (!journal)
        return;
    journal->discard();
    journal.reset();
}

} // namespace tralvex
