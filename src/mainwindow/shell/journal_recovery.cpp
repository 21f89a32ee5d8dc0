// A recording the program did not live to stop: its journal is found at the next start, kept as
// an ordinary recorder data file in the data folder before anything is asked (so neither answer
// loses it, and the question never comes back), and opened on the recorder page when the user
// wants it now.

#include "background_task.h"
#include "data_file.h"
#include "error_reporter.h"
#include "recorder_journal.h"
#include "shell/main_window.h"
#include "user_error.h"

#include <QDateTime>

#include <cmath>
#include <optional>

namespace tralvex {

namespace {

constexpr const char* kJournalName = "recorder.journal";

QString nativeName(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

// "recorder-20240501-120000.dat" beside the journal, numbered when that name is taken.
std::filesystem::path freeDataFileName(const std::filesystem::path& folder, std::int64_t startTime) {
    const QString stamp = QDateTime::fromSecsSinceEpoch(startTime).toString(QStringLiteral("yyyyMMdd-HHmmss"));
    std::filesystem::path name = folder / ("recorder-" + stamp.toStdString() + ".dat");
    std::error_code error;
    for (int n = 2; std::filesystem::exists(name, error); ++n)
        name = folder / ("recorder-" + stamp.toStdString() + "-" + std::to_string(n) + ".dat");
    return name;
}

// "1 ч 02 мин 03 с" / "2 мин 03 с" / "3 с".
QString durationText(double seconds) {
    const auto total = static_cast<long long>(std::llround(seconds));
    const long long h = total / 3600, m = total / 60 % 60, s = total % 60;
    if (h > 0)
        return QStringLiteral("%1 ч %2 мин %3 с")
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(s, 2, 10, QLatin1Char('0'));
    if (m > 0)
        return QStringLiteral("%1 мин %2 с").arg(m).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 с").arg(s);
}

} // namespace

std::filesystem::path TfmMain::recorderJournalFile() const {
    return options_.folders.dialogsRoot / "data" / kJournalName;
}

void TfmMain::offerAbandonedJournal() {
    const std::filesystem::path journal = recorderJournalFile();
    std::error_code error;
    if (journal.empty() || !std::filesystem::exists(journal, error))
        return;
    RecorderJournalContent content;
    try {
        content = runInBackground(this, QStringLiteral("Чтение журнала самописца…"),
                                  [journal] { return LoadRecorderJournal(journal); });
    } catch (const RecorderJournalRefused& refused) {
        // Nothing in it can be trusted; set aside under another name, it is not offered again.
        std::filesystem::path aside = journal;
        aside += ".damaged";
        std::filesystem::rename(journal, aside, error);
        reportError(this, QString::fromStdString(refused.what()) + (error ? QString()
                                                                          : QStringLiteral("\r\nФайл переименован в ") +
                                                                                nativeName(aside) + QLatin1Char('.')));
        return;
    } catch (const std::exception& unreadable) {
        reportError(this, unreadable); // kept: it may read at the next start
        return;
    }
    const std::size_t points = content.points();
    if (points == 0) {
        // Cut short before its first points reached the disk: nothing to offer.
        std::filesystem::remove(journal, error);
        return;
    }

    QString keptIn;
    try {
        const std::filesystem::path file = freeDataFileName(journal.parent_path(), content.head.startTime);
        runInBackground(this, QStringLiteral("Сохранение записи самописца…"),
                        [file, &content] { SaveDataFile(file, content.data); });
        keptIn = nativeName(file);
        std::filesystem::remove(journal, error);
    } catch (const std::exception& failed) {
        reportError(this, failed); // the journal stays, so the recording is still not lost
    }

    const QString started =
        QDateTime::fromSecsSinceEpoch(content.head.startTime).toString(QStringLiteral("dd.MM.yyyy в HH:mm:ss"));
    QString text = QStringLiteral("Запись самописца, начатая %1, была прервана: программа завершилась, "
                                  "не остановив её.\r\nИз неё сохранилось %2 (точек на канал: %3).")
                       .arg(started, durationText(static_cast<double>(points) * content.head.period))
                       .arg(points);
    if (!keptIn.isEmpty())
        text += QStringLiteral("\r\nЗапись сохранена в файле %1.").arg(keptIn);
    text += QStringLiteral("\r\nОткрыть её в окне самописца?");
    if (askQuestion(text))
        openDataContent(content.data, keptIn.isEmpty() ? nativeName(journal) : keptIn);
}

void TfmMain::recoverJournalTo(const QString& fileName) {
    const std::filesystem::path journal = recorderJournalFile();
    std::error_code error;
    if (!std::filesystem::exists(journal, error))
        throw UserError("Нет прерванной записи самописца: файла " + journal.string() + " нет.");
    const RecorderJournalContent content = LoadRecorderJournal(journal);
    if (content.points() == 0)
        throw UserError("В журнале записи самописца " + journal.string() + " нет ни одной точки.");
    openDataContent(content.data, nativeName(journal));
    if (!saveDataFile(fileName))
        throw UserError("Файл " + fileName.toStdString() + " уже существует.");
    std::filesystem::remove(journal, error);
}

} // namespace tralvex
