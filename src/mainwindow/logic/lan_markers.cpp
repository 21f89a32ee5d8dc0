// The logic page's markers: the readouts under them, the search of a bus value with marker 1
// put on the hit, and placing a marker on a time another window asks for.

#include "lane_chart.h"
#include "logic/lan_page.h"
#include "marker_overlay.h"
#include "numbers.h"
#include "speed_button.h"
#include "user_error.h"

#include "error_reporter.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QRadioButton>

namespace tralvex {

namespace {

// Number texts use the locale's decimal separator.
QString localised(const std::string& text) {
    // Only '.' is replaced, so 12.5 reads 12,5 under a comma locale; every other character passes
    // unchanged.
    QString s = QString::fromStdString(text);
    s.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return s;
}

void setTextColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// Keys with no text, with a first character below 0x20 (Backspace, Tab, Enter), or with Ctrl held
// count as control keys. The digit filters never swallow them, so editing and Ctrl+V keep working.
bool isControlKey(const QKeyEvent* key) {
    const QString text = key->text();
    return text.isEmpty() || text.at(0).unicode() < 0x20 || key->modifiers() & Qt::ControlModifier;
}

} // namespace

logic::LogicBus LanPage::searchSource() const {
    return rbLANFindSourceBusB->isChecked() ? logic::LogicBus::B : logic::LogicBus::A;
}

logic::PlotGeometry LanPage::plotGeometry() const {
    const QRect plot = chLAN->plotArea();
    return {plot.left(), plot.width()};
}

// Reads both marker times from the overlay and lets logic::UpdateLogicMarkerReadouts format them,
// along with the bus values under each marker for the search bus. The difference takes marker 2's
// colour when positive and marker 1's otherwise.
void LanPage::UpdateLogicMarkerReadouts() {
    const double t1 = markerOverlay->value(0);
    const double t2 = markerOverlay->value(1);
    const logic::MarkerReadouts r = logic::UpdateLogicMarkerReadouts(state, t1, t2, searchSource());
    lbLANMarker1Time->setText(localised(r.time1));
    lbLANMarker2Time->setText(localised(r.time2));
    lbLANMarker2Sub1Time->setText(localised(r.difference));
    setTextColour(lbLANMarker2Sub1Time, markerOverlay->color(r.differencePositive ? 1 : 0));
    // Same order as the names in buildReadouts, so texts[i] lands on busLabels[i].
    const std::string* texts[] = {&r.busABin1, &r.busAHex1, &r.busBBin1, &r.busBHex1,
                                  &r.busABin2, &r.busAHex2, &r.busBBin2, &r.busBHex2};
    for (std::size_t i = 0; i < busLabels.size(); ++i)
        busLabels[i]->setText(QString::fromStdString(*texts[i]));
}

// Does nothing unless a key press marked a search field as edited. On success the state's
// SearchValue is taken from that field and all three fields are rewritten from it, so the other
// two bases follow.
void LanPage::SyncSearchFields() {
    if (!editedSearchField)
        return;
    QLineEdit* field = *editedSearchField == logic::SearchField::Bin   ? edLANFindBIN
                       : *editedSearchField == logic::SearchField::Hex ? edLANFindHEX
                                                                       : edLANFindDEC;
    // A text that is no number is refused and the field stays marked as edited. The fields take
    // only their digits from the keyboard and from the clipboard; the check is here as well so
    // that nothing else is searched for.
    const QString text = field->text().trimmed();
    try {
        if (*editedSearchField == logic::SearchField::Dec)
            requireNumberField(text, {.caption = QStringLiteral("DEC:"), .low = 0, .high = 999, .integer = true});
        logic::SyncSearchFields(state, *editedSearchField, text.toStdString());
    } catch (const UserError&) {
        // The field is selected for correction and the error goes on to the caller.
        // editedSearchField stays set, so the next search reads the field again.
        selectForCorrection(field);
        throw;
    }
    editedSearchField.reset();
    const logic::SearchFieldTexts t = logic::SearchFieldTextsFor(state.SearchValue);
    edLANFindBIN->setText(QString::fromStdString(t.bin));
    edLANFindHEX->setText(QString::fromStdString(t.hex));
    edLANFindDEC->setText(QString::fromStdString(t.dec));
}

void LanPage::spbtOpenLANFindForwardClick() {
    search(true);
}

void LanPage::spbtOpenLANFindBackClick() {
    search(false);
}

void LanPage::search(bool forward) {
    const logic::LogicBus bus = searchSource();
    const std::size_t count = bus == logic::LogicBus::B ? state.BusBSampleCount : state.BusASampleCount;
    // Fields are read only when there is something to search.
    if (count > 0)
        SyncSearchFields();
    // The search starts from marker 1's current time. A hit moves the chart window and marker 1;
    // otherwise the outcome's message is shown through messageBox if set, else in a modal box.
    const logic::SearchOutcome outcome =
        logic::SearchBusValue(state, bus, forward, markerOverlay->value(0), plotGeometry());
    if (outcome.marker1) {
        placeMarker(0, *outcome.marker1);
        return;
    }
    const QString text = QString::fromStdString(outcome.message);
    if (messageBox) {
        messageBox(text);
        return;
    }
    QMessageBox box(QMessageBox::Information, QApplication::applicationName(), text, QMessageBox::Yes, this);
    box.exec();
}

// Callers number markers from 1: marker 1 maps to overlay index 0, and any other value to index 1.
void LanPage::MoveLANMarkerToTime(int channel, int marker, double timeUs) {
    placeMarker(marker == 1 ? 0 : 1, logic::MoveLANMarkerToTime(state, channel, timeUs, plotGeometry()));
}

void LanPage::placeMarker(int index, const logic::MarkerPlacement& placement) {
    // The window is set before the value, so pixelToX converts against the new window.
    chLAN->setWindow(placement.lo, placement.hi);
    // A centred marker sits exactly on its time; otherwise on the pixel column of its line.
    markerOverlay->setValue(index, placement.centred ? (placement.lo + placement.hi) / 2.0
                                                     : chLAN->pixelToX(placement.linePixel));
    chLAN->redraw();
}

// Chart events go to chartMouseEvent, clicks on channel captions go to lbLANChA0CaptionClick, and
// key presses on the page's edits pass through per-field character filters. Returning true
// swallows the event.
bool LanPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chLAN) {
        try {
            // An exception from chart handling is reported and the event consumed, so it never
            // escapes into Qt's event loop.
            return chartMouseEvent(event);
        } catch (const std::exception& error) {
            reportError(this, error);
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const QVariant tag = watched->property("tag");
        if (tag.isValid() && watched->parent() == static_cast<QObject*>(grboxLANChannels)) {
            lbLANChA0CaptionClick(tag.toInt());
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // ch is 0 for keys without text; isControlKey lets those through before ch is checked.
    const char32_t ch = key->text().isEmpty() ? 0 : key->text().at(0).unicode();
    if (watched == edLANTriggerMask)
        return !isControlKey(key) && !logic::TriggerMaskKeyAllowed(ch);
    // The generator's channel edits take 0..7, its step edit 1..9.
    if (watched == spbtLANGeneratorStep)
        return !isControlKey(key) && !(ch >= '1' && ch <= '9');
    for (QLineEdit* edit : {edLANGeneratorCh0, edLANGeneratorCh1, edLANGeneratorChInv, edLANGeneratorChMulti})
        if (watched == edit)
            return !isControlKey(key) && !(ch >= '0' && ch <= '7');

    const struct {
        QLineEdit* edit;
        logic::SearchField field;
        bool (*allowed)(char32_t);
    } fields[] = {
        {edLANFindBIN, logic::SearchField::Bin, [](char32_t c) { return c == '0' || c == '1'; }},
        {edLANFindHEX, logic::SearchField::Hex,
         [](char32_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }},
        {edLANFindDEC, logic::SearchField::Dec, [](char32_t c) { return c >= '0' && c <= '9'; }},
    };
    for (const auto& f : fields) {
        if (watched != f.edit)
            continue;
        // Any key press in a search field, even a control key, marks that field as the edited one.
        editedSearchField = f.field;
        // Enter syncs the three fields at once and is swallowed. A bad value is reported here
        // rather than thrown out of the filter.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            try {
                SyncSearchFields();
            } catch (const std::exception& error) {
                reportError(this, error);
            }
            return true;
        }
        return !isControlKey(key) && !f.allowed(ch);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tralvex
