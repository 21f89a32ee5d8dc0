/*
 * Builds the sound window, two group boxes of nine condition rows each, and turns the condition
 * checks into sounds. Each row has a caption, a threshold edit, a unit, a sound combo, and open
 * and play buttons. The edits and combos sit in edits_ and combos_ at the same condition index
 * that conditions_ and SoundConditionAt use, and their object names carry the condition code and
 * channel so the open and play handlers can find a button's combo. Thresholds are parsed lazily:
 * any key or text change marks them stale, and the next CheckSoundAlerts parses every edit again.
 * Sound output and the file chooser are replaceable functions, set here to the real players and
 * open dialog.
 */
#include "osc_buzzer.h"
#include "error_reporter.h"

#include "dialog_folder.h"
#include "numbers.h"
#include "osc_buzzer_players.h"
#include "speed_button.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace tralvex {

namespace {

// Enough for a typed threshold such as "-10,5" and no longer.
constexpr int kThresholdMaxLength = 5;

// Caption and unit of each condition row of a channel, in index order within the channel.
struct RowText {
    const char* caption;
    const char* unit;
};
// Rows 0 to 8 in this order must match the nine consecutive condition indices each channel starts
// at with Uc and Greater.
constexpr RowText kRowTexts[9] = {
    {"Uconst > ", "В"},  {"Uconst < ", "В"}, {"Uconst = ", "В"}, {"Uvaria  > ", "В"}, {"Uvaria  < ", "В"},
    {"Uvaria  = ", "В"}, {"Частота>", "Гц"}, {"Частота<", "Гц"}, {"Частота=", "Гц"},
};

QString code(std::size_t index) {
    return QString::fromStdString(SoundConditionCode(SoundConditionAt(index)));
}

// The threshold as the user would type it: locale's separator, no digit grouping ("2000").
QString thresholdText(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 6);
}

} // namespace

TfmOSC_Buzzer::TfmOSC_Buzzer(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("fmOSC_Buzzer");
    setWindowTitle("Звуки");

    tonePlayer_ = new TonePlayer(this);
    wavPlayer_ = new WavPlayer(this);
    // A tone is handed the force flag; a WAV file is played without it, and a sound of any other
    // type does nothing.
    output_ = [this](const AlertSound& sound, bool force) {
        if (sound.type == AlertSound::Type::Tone)
            tonePlayer_->play(sound.tone, force);
        else if (sound.type == AlertSound::Type::WavFile)
            wavPlayer_->play(QString::fromStdString(sound.wavPath));
    };
    chooser_ = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(this, "Открыть звуковой файл", preparedDialogFolder(folder),
                                            "Аудио файлы (*.wav)");
    };

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(buildChannel(1));
    layout->addWidget(buildChannel(2));
    // This must run after both channels are built, since it reads every entry of edits_.
    ParseThresholds();
}

TfmOSC_Buzzer::~TfmOSC_Buzzer() = default;

QGroupBox* TfmOSC_Buzzer::buildChannel(int channel) {
    const QString ch = QString::number(channel);
    auto* box = new QGroupBox(channel == 1 ? "Звуки канала A" : "Звуки канала B", this);
    box->setObjectName("grboxSoundCh" + ch);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    const QIcon openIcon = style()->standardIcon(QStyle::SP_DialogOpenButton);
    const QIcon playIcon = style()->standardIcon(QStyle::SP_MediaPlay);
    for (int row = 0; row < 9; ++row) {
        // A channel's nine conditions are taken to sit at consecutive indices after its first one,
        // the same span clearChannelSounds resets.
        const std::size_t index = SoundConditionIndex({channel, AlertKind::Uc, AlertRelation::Greater}) + row;
        const SoundCondition condition = SoundConditionAt(index);
        const QString kr = code(index);

        auto* caption = new QLabel(kRowTexts[row].caption, box);
        caption->setObjectName("lb" + kr + "Ch" + ch);

        auto* edit = new QLineEdit(thresholdText(DefaultSoundThreshold(condition.kind, condition.relation)), box);
        edit->setObjectName("ed" + kr + "Ch" + ch);
        edit->setMaxLength(kThresholdMaxLength);
        // The width fits "-0000,0" in the edit's font plus 12 pixels for the frame.
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance("-0000,0") + 12);
        // The window filters the edit's key presses to digits, one minus and one separator.
        edit->installEventFilter(this);
        // Pasting or undoing changes the text without a key: the thresholds are read again too.
        connectGuarded(edit, &QLineEdit::textChanged, this, [this] { thresholdsCurrent_ = false; });
        edits_[index] = edit;

        auto* unit = new QLabel(kRowTexts[row].unit, box);
        auto* soundLabel = new QLabel("Звук:", box);

        // Editable only so that it can show a file's path with no item chosen; nothing is typed.
        auto* combo = new QComboBox(box);
        combo->setObjectName("cb" + kr + "SoundCh" + ch);
        combo->setEditable(true);
        combo->lineEdit()->setReadOnly(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        for (std::string_view item : kSoundItems)
            combo->addItem(QString::fromUtf8(item.data(), static_cast<qsizetype>(item.size())));
        combo->setCurrentIndex(0);
        combo->setMinimumContentsLength(15);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMaxVisibleItems(static_cast<int>(kSoundItems.size()));
        // Choosing a list item drops the file path tooltip set when a file was opened, which
        // leaves the index at -1.
        connect(combo, &QComboBox::currentIndexChanged, combo, [combo](int i) {
            if (i >= 0)
                combo->setToolTip({});
        });
        combos_[index] = combo;

        auto* open = new SpeedButton(box);
        open->setObjectName("spbt" + kr + "OpenCh" + ch);
        open->setIcon(openIcon);
        setHint(open, "Открыть звуковой файл (только несжатый *.wav)");
        connectGuarded(open, &QAbstractButton::clicked, this, [this, open] { spbtUcMOpenCh1Click(open); });

        auto* play = new SpeedButton(box);
        play->setObjectName("spbt" + kr + "PlayCh" + ch);
        play->setIcon(playIcon);
        setHint(play, "Прослушать выбранный звук");
        connectGuarded(play, &QAbstractButton::clicked, this, [this, play] { spbtUcMPlayCh1Click(play); });

        // A little air between the kinds: an empty grid row after each group of three.
        const int line = row + row / 3;
        if (row % 3 == 0 && row > 0)
            grid->setRowMinimumHeight(line - 1, 6);
        grid->addWidget(caption, line, 0);
        grid->addWidget(edit, line, 1);
        grid->addWidget(unit, line, 2);
        grid->addWidget(soundLabel, line, 3);
        grid->addWidget(combo, line, 4);
        grid->addWidget(open, line, 5);
        grid->addWidget(play, line, 6);
    }
    grid->setColumnStretch(4, 1);
    grid->setColumnMinimumWidth(2, fontMetrics().horizontalAdvance("Гц"));
    grid->setColumnMinimumWidth(3, fontMetrics().horizontalAdvance("Звук:") + 8);

    auto* noSound = new QPushButton("Нет звуков", box);
    noSound->setObjectName("spbtNoSoundCh" + ch);
    if (channel == 1)
        connectGuarded(noSound, &QPushButton::clicked, this, &TfmOSC_Buzzer::spbtNoSoundCh1Click);
    else
        connectGuarded(noSound, &QPushButton::clicked, this, &TfmOSC_Buzzer::spbtNoSoundCh2Click);

    auto* column = new QVBoxLayout(box);
    column->addLayout(grid);
    column->addSpacing(4);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(noSound);
    column->addLayout(bottom);
    column->addStretch();
    return box;
}

void TfmOSC_Buzzer::setSoundOutput(SoundOutput output) {
    output_ = std::move(output);
}

void TfmOSC_Buzzer::setFileChooser(FileChooser chooser) {
    chooser_ = std::move(chooser);
}

// Copies the acquisition fields and the two oscilloscope ranges into a SoundAlertInputs for the
// other overload.
void TfmOSC_Buzzer::CheckSoundAlerts(const AcquisitionState& acq, double oscRangeMvA, double oscRangeMvB) {
    SoundAlertInputs in;
    in.a = acq.SignalParamsA;
    in.b = acq.SignalParamsB;
    in.channelOnA = acq.ChannelOnA;
    in.channelOnB = acq.ChannelOnB;
    in.oscRangeMvA = oscRangeMvA;
    in.oscRangeMvB = oscRangeMvB;
    CheckSoundAlerts(in);
}

void TfmOSC_Buzzer::CheckSoundAlerts(const SoundAlertInputs& in) {
    // Thresholds are parsed again only when an edit changed since the last parse.
    if (!thresholdsCurrent_)
        ParseThresholds();
    const std::vector<std::size_t> fired = conditions_.Check(in);
    if (fired.empty())
        return;
    std::vector<AlertSound> sounds;
    sounds.reserve(fired.size());
    for (std::size_t index : fired)
        sounds.push_back(conditionSound(index));
    // The sounds of all fired conditions are reduced to a plan of at most one tone and one WAV
    // file; alert sounds go out unforced, unlike the play buttons.
    const AlertSoundPlan plan = PlanAlertSounds(sounds);
    if (!output_)
        return;
    if (plan.tone)
        output_({AlertSound::Type::Tone, *plan.tone, {}}, false);
    if (plan.wavPath)
        output_({AlertSound::Type::WavFile, {}, *plan.wavPath}, false);
}

AlertSound TfmOSC_Buzzer::conditionSound(std::size_t index) const {
    const QComboBox* combo = combos_[index];
    // The sound is read from the combo's index and text together, so a chosen file (index -1, text
    // the path) and a list item are both covered.
    return SoundForComboItem(combo->currentIndex(), combo->currentText().toStdString());
}

// Finds the combo by its object name, "cb" plus condition code plus "SoundCh" plus channel; an
// unknown name or a missing output plays nothing.
void TfmOSC_Buzzer::PlayConditionSound(const QString& kindRelation, const QString& channel, bool force) {
    const auto* combo = findChild<QComboBox*>("cb" + kindRelation + "SoundCh" + channel);
    if (!combo || !output_)
        return;
    const AlertSound sound = SoundForComboItem(combo->currentIndex(), combo->currentText().toStdString());
    if (sound.type != AlertSound::Type::None)
        output_(sound, force);
}

void TfmOSC_Buzzer::ParseThresholds() {
    thresholdsCurrent_ = true;
    for (std::size_t i = 0; i < kSoundConditionCount; ++i) {
        bool ok = false;
        const double value = parseUserNumber(edits_[i]->text(), &ok);
        // A threshold that does not parse is stored as kNoThreshold and not as 0.
        conditions_.SoundThresholds[i] = ok ? value : kNoThreshold;
    }
}

void TfmOSC_Buzzer::spbtUcMOpenCh1Click(QAbstractButton* button) {
    if (!chooser_)
        return;
    const QString name = button->objectName();
    // The button name is "spbt", code, "OpenCh", channel; with a three-character code the code is
    // at 4 to 6 and the channel digit at 13, which also holds for the "PlayCh" names.
    auto* combo = findChild<QComboBox*>("cb" + name.mid(4, 3) + "SoundCh" + name.mid(13, 1));
    if (!combo)
        return;
    const QString path = chooser_(soundFolder_);
    if (path.isEmpty())
        return;
    // The chosen file's folder becomes the next start, with a trailing '/'.
    soundFolder_ = QFileInfo(path).absolutePath() + "/";
    // Index -1 with the path as edit text is how a file shows, since the combo's list holds only
    // the fixed items.
    combo->setCurrentIndex(-1);
    combo->setEditText(path);
    combo->setToolTip(path);
}

void TfmOSC_Buzzer::spbtUcMPlayCh1Click(QAbstractButton* button) {
    const QString name = button->objectName();
    PlayConditionSound(name.mid(4, 3), name.mid(13, 1), true);
}

void TfmOSC_Buzzer::spbtNoSoundCh1Click() {
    clearChannelSounds(1);
}

void TfmOSC_Buzzer::spbtNoSoundCh2Click() {
    clearChannelSounds(2);
}

void TfmOSC_Buzzer::clearChannelSounds(int channel) {
    const std::size_t first = SoundConditionIndex({channel, AlertKind::Uc, AlertRelation::Greater});
    // Each of the channel's nine combos goes back to item 0, the same item buildChannel selects
    // first.
    for (std::size_t i = first; i < first + 9; ++i)
        combos_[i]->setCurrentIndex(0);
}

// Returns true to let the key through; any key marks the thresholds stale, accepted or not.
bool TfmOSC_Buzzer::edUcMCh1KeyPress(QLineEdit* edit, const QKeyEvent& key) {
    thresholdsCurrent_ = false;
    const QString text = key.text();
    // Keys without a character (arrows, Home, Delete) and control characters (Backspace,
    // Ctrl+V ...) always pass.
    if (text.isEmpty() || text.at(0).category() == QChar::Other_Control)
        return true;
    const QChar c = text.at(0);
    if (c >= '0' && c <= '9')
        return true;
    // An edit whose name contains 'F' takes digits only, with no minus and no separator.
    if (edit->objectName().contains('F'))
        return false;
    if (c == '-')
        return !edit->text().contains('-');
    // A comma or a point, whichever the keyboard layout gives, once.
    if (isDecimalSeparatorKey(c))
        return !edit->text().contains(',') && !edit->text().contains('.');
    return false;
}

bool TfmOSC_Buzzer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched);
            edit && std::find(edits_.begin(), edits_.end(), edit) != edits_.end())
            return !edUcMCh1KeyPress(edit, static_cast<const QKeyEvent&>(*event));
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tralvex
