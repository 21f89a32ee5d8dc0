#pragma once
// What the four protocol analyser windows share: a modeless fixed-size window beside the main
// window, the channel lists fed by the logic page's channel names (preselected by a word in the
// name until the user picks a channel), the traces and marker samples of the chosen channels,
// the result table, and writing an encoder's levels into the generator pattern.

#include "error_reporter.h"
#include "generator_pattern.h"
#include "logic_page_access.h"
#include "result_table_model.h"
#include "result_table_view.h"
#include "timing_picture.h"

#include <QPushButton>
#include <QWidget>

#include <vector>

class QComboBox;
class QGridLayout;
class QGroupBox;

namespace tralvex {

class AnalyzerWindow : public QWidget {
    Q_OBJECT

public:
    AnalyzerWindow(LogicPageAccess& page, const QString& caption, QStringList headers, QWidget* parent = nullptr);

    ResultTableModel* results() const { return model_; }
    ResultTableView* table() const { return view_; }

public slots:
    // The channel names or the use of bus B changed.
    void UpdateChannelLists();

protected:
    // The table's double click on a data cell; row counts from 0.
    virtual void cellDoubleClicked(int row, int column) = 0;

    // A channel list with its label in the parameters' grid; keyword preselects a channel whose
    // upper-case name contains it. Lists are preselected in the order they were added.
    QComboBox* addChannelList(const QString& objectName, const QString& label, const QString& keyword);
    // A labelled control in the next row of the parameters' grid.
    void addParameter(const QString& label, QWidget* control, const QString& unit = {});
    QPushButton* addButton(const QString& objectName, const QString& text, const QString& hint);
    // "Декодировать" and, with a code hint, "Сгенерировать", connected guarded to the slots.
    template <class Window>
    void addCommandButtons(const QString& decodeHint, void (Window::*decode)(), const QString& codeHint = {},
                           void (Window::*code)() = nullptr);
    // An editable list of standard rates that takes digits only.
    QComboBox* addRateList(const QString& objectName, const QStringList& items, const QString& text, int maxLength,
                           const QString& hint);
    // The picture box above the parameters, and a timing picture in it.
    QGroupBox* infoBox() const { return grboxInfo_; }
    TimingPicture* addPicture(const QString& objectName, std::vector<TimingLine> lines);
    QGroupBox* paramBox() const { return grboxParam_; }

    LogicTrace trace(int channel) const { return ChannelTrace(page_.buffers(), channel); }
    static int channel(const QComboBox* list);
    std::size_t markerSample(int marker, double period) const { return MarkerSample(page_.markerTime(marker), period); }
    // Copies the encoder's channels into the pattern and redraws the generator.
    void applyPattern(const GeneratedPattern& pattern);
    // A failed rate check focuses its field: when run() throws the text that check() throws for
    // the field's text alone, the field gets the focus; the error goes on to the user either way.
    template <class Run, class Check> void focusOnRateError(QWidget* field, Run run, Check check);

    void SelectChannelsByName();
    // Before a command reads or rewrites the table: a cell being typed in counts as entered.
    void commitTable();
    void showEvent(QShowEvent* event) override;

    LogicPageAccess& page_;

private:
    struct ChannelList {
        QComboBox* list;
        QString keyword;
        bool chosen = false; // picked by the user: no longer preselected by name
    };
    std::vector<ChannelList> lists_;
    QGroupBox* grboxInfo_ = nullptr;
    QGroupBox* grboxParam_ = nullptr;
    QGridLayout* params_ = nullptr;
    ResultTableModel* model_ = nullptr;
    ResultTableView* view_ = nullptr;
    bool shownBefore_ = false;
};

template <class Window>
void AnalyzerWindow::addCommandButtons(const QString& decodeHint, void (Window::*decode)(), const QString& codeHint,
                                       void (Window::*code)()) {
    auto* self = static_cast<Window*>(this);
    connectGuarded(addButton("spbtDeCode", QStringLiteral("Декодировать"), decodeHint), &QPushButton::clicked, self,
                   decode);
    if (code != nullptr)
        connectGuarded(addButton("spbtCode", QStringLiteral("Сгенерировать"), codeHint), &QPushButton::clicked, self,
                       code);
}

template <class Run, class Check> void AnalyzerWindow::focusOnRateError(QWidget* field, Run run, Check check) {
    try {
        run();
    } catch (const std::exception& error) {
        try {
            check();
        } catch (const std::exception& rate) {
            if (std::string_view(rate.what()) == error.what())
                field->setFocus();
        }
        throw;
    }
}

} // namespace tralvex
