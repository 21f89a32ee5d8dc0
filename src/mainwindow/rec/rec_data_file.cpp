// The recorder's data files: every point of each record, and on opening the page's buttons
// restored and the records refilled at the restored point period.

#include "chart_series.h"
#include "common/analog_data_file.h"
#include "rec/rec_page.h"

namespace tralvex {

namespace {

std::vector<double> recordValues(const RecorderRecord& record) {
    std::vector<double> values(record.count());
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = record.value(i);
    return values;
}

} // namespace

int RecPage::dataFileKind() const {
    return static_cast<int>(DataFileKind::Recorder);
}

bool RecPage::hasData() const {
    return recordA.count() > 0 || recordB.count() > 0;
}

DataFileContent RecPage::dataFileContent() const {
    DataFileContent content = AnalogDataFileHead(*this, DataFileKind::Recorder, ctx);
    // A file is read back channel by channel as its flags say, so a channel switched on after
    // the recording, with no points of its own, is stored as off.
    content.channelA = recordA.count() > 0;
    content.channelB = recordB.count() > 0;
    content.valuesA = recordValues(recordA);
    content.valuesB = recordValues(recordB);
    return content;
}

void RecPage::openData(const DataFileContent& content) {
    RestoreAnalogPageControls(*this, ctx, content);
    RecordPeriod = ctx.acq.SamplePeriod;
    recordA.clear(RecordPeriod);
    recordB.clear(RecordPeriod);
    if (content.channelA)
        recordA.append(content.valuesA);
    if (content.channelB)
        recordB.append(content.valuesB);
    drawVisible();
}

QString RecPage::exportFormat() const {
    return QStringLiteral("CSV");
}

std::function<std::string()> RecPage::exportText() const {
    const std::size_t count = std::max(recordA.count(), recordB.count());
    return AnalogCsvExport(CsvXAxis::TimeSeconds, RecordPeriod, count, recordValues(recordA), recordValues(recordB));
}

} // namespace tralvex
