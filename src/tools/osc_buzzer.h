#pragma once

#include "sound_alerts.h"

#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QAbstractButton;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLineEdit;

namespace tralvex {

class SpeedButton;
class TonePlayer;
class WavPlayer;

// The sound window ("Звуки"): attaches a sound to each of the eighteen conditions on the
// measured signal parameters and plays it when the condition becomes true after an
// oscilloscope or spectrum frame. Created once, shown and hidden; the tests run whether it is
// shown or not. Controls carry the composed names the handlers look them up by: "ed" + kind +
// relation + "Ch" + channel, "cb" + kind + relation + "SoundCh" + channel, "spbt" + kind +
// relation + "OpenCh"/"PlayCh" + channel.
class TfmOSC_Buzzer : public QWidget {
    Q_OBJECT

public:
    // What a fired condition or a play button asks to be played; force replaces a tone playing.
    using SoundOutput = std::function<void(const AlertSound& sound, bool force)>;
    // The open dialog: returns the chosen file or an empty text.
    using FileChooser = std::function<QString(const QString& startFolder)>;

    explicit TfmOSC_Buzzer(QWidget* parent = nullptr);
    ~TfmOSC_Buzzer() override;

    // The first step of showing new signal parameters on the oscilloscope and spectrum pages:
    // tests the conditions against both channels' parameters and plays what has just become
    // true. The ranges are the oscilloscope's (mV), also after a spectrum frame.
    void CheckSoundAlerts(const AcquisitionState& acq, double oscRangeMvA, double oscRangeMvB);
    void CheckSoundAlerts(const SoundAlertInputs& in);

    // Plays the sound chosen for one condition: kindRelation "UcM" .. "FrE", channel "1" or "2".
    void PlayConditionSound(const QString& kindRelation, const QString& channel, bool force);
    // Reads the eighteen thresholds from their edits; a text that is not a number disables its
    // condition.
    void ParseThresholds();

    // The folder the open dialog starts in (settings key "odOpenSound"); it follows the last
    // file chosen.
    QString soundFolder() const { return soundFolder_; }
    void setSoundFolder(const QString& folder) { soundFolder_ = folder; }

    // Replaceable for tests; by default tones go to tonePlayer() and files to the WAV player.
    void setSoundOutput(SoundOutput output);
    void setFileChooser(FileChooser chooser);
    TonePlayer& tonePlayer() { return *tonePlayer_; }
    const SoundAlertConditions& conditions() const { return conditions_; }

    // Opens a file for the condition of the button (a name like "spbtUcMOpenCh1"): the combo
    // gets no item and the full path as its text, and the dialog's folder follows the file.
    void spbtUcMOpenCh1Click(QAbstractButton* button);
    // Plays the sound of the button's condition at once ("spbtUvLPlayCh2"), replacing a tone.
    void spbtUcMPlayCh1Click(QAbstractButton* button);
    void spbtNoSoundCh1Click();
    void spbtNoSoundCh2Click();
    // Key filter of the threshold edits: returns false for a key that is dropped.
    bool edUcMCh1KeyPress(QLineEdit* edit, const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QGroupBox* buildChannel(int channel);
    void clearChannelSounds(int channel);
    AlertSound conditionSound(std::size_t index) const;

    std::array<QLineEdit*, kSoundConditionCount> edits_{};
    std::array<QComboBox*, kSoundConditionCount> combos_{};
    SoundAlertConditions conditions_;
    // The thresholds match the edits (the form's Tag 1); cleared by any change to an edit.
    bool thresholdsCurrent_ = false;
    QString soundFolder_;
    TonePlayer* tonePlayer_ = nullptr;
    WavPlayer* wavPlayer_ = nullptr;
    SoundOutput output_;
    FileChooser chooser_;
};

} // namespace tralvex
