#include "osc_buzzer.h"
#include "osc_buzzer_players.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace tralvex {
namespace {

// The window with its sounds recorded instead of played.
struct BuzzerFixture : ::testing::Test {
    BuzzerFixture() {
        window.setSoundOutput([this](const AlertSound& sound, bool force) { played.emplace_back(sound, force); });
    }
    template <typename T> T* child(const QString& name) {
        T* found = window.findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    void chooseSound(const QString& combo, int index) { child<QComboBox>(combo)->setCurrentIndex(index); }
    static AlertSound tone(int hz, int beeps) { return {AlertSound::Type::Tone, {hz, beeps}, {}}; }

    TfmOSC_Buzzer window;
    std::vector<std::pair<AlertSound, bool>> played;
};

TEST_F(BuzzerFixture, ComposedNamesCaptionsAndDefaults) {
    EXPECT_EQ(window.windowTitle(), "Звуки");
    EXPECT_EQ(child<QGroupBox>("grboxSoundCh1")->title(), "Звуки канала A");
    EXPECT_EQ(child<QGroupBox>("grboxSoundCh2")->title(), "Звуки канала B");
    EXPECT_EQ(child<QPushButton>("spbtNoSoundCh1")->text(), "Нет звуков");
    EXPECT_EQ(child<QPushButton>("spbtNoSoundCh2")->text(), "Нет звуков");

    const char* defaults[] = {"5", "1", "2,5", "5", "1", "2,5", "2000", "500", "1000"};
    for (const char* ch : {"1", "2"}) {
        int row = 0;
        for (const char* kind : {"Uc", "Uv", "Fr"}) {
            for (const char* relation : {"M", "L", "E"}) {
                const QString kr = QString(kind) + relation;
                auto* edit = child<QLineEdit>("ed" + kr + "Ch" + ch);
                auto* combo = child<QComboBox>("cb" + kr + "SoundCh" + ch);
                auto* open = child<QToolButton>("spbt" + kr + "OpenCh" + ch);
                auto* play = child<QToolButton>("spbt" + kr + "PlayCh" + ch);
                if (!edit || !combo || !open || !play)
                    continue;
                EXPECT_EQ(edit->text(), defaults[row++]) << kr.toStdString();
                EXPECT_EQ(edit->maxLength(), 5);
                ASSERT_EQ(combo->count(), 17);
                EXPECT_EQ(combo->currentIndex(), 0);
                EXPECT_EQ(combo->currentText(), "нет");
                EXPECT_EQ(combo->itemText(14), "1500 Гц, 2 гудка");
                EXPECT_EQ(open->toolTip(), "Открыть звуковой файл (только несжатый *.wav)");
                EXPECT_EQ(play->toolTip(), "Прослушать выбранный звук");
            }
        }
    }
    // The default texts read back as the default thresholds.
    const SoundAlertConditions defaultsInCore;
    EXPECT_EQ(window.conditions().SoundThresholds, defaultsInCore.SoundThresholds);
}

TEST_F(BuzzerFixture, KeyFilterOfTheThresholdEdits) {
    struct Case {
        const char* edit;
        const char* typed;
        const char* expected;
    } cases[] = {
        {"edUcMCh1", "-1,5", "-1,5"},     {"edUcMCh1", "1,2,3", "1,23"}, // one separator
        {"edUcLCh2", "1.2,3", "1.23"},    {"edUvLCh2", "--2", "-2"},     // a point or a comma; one minus
        {"edUvECh1", "a1.5 e", "1.5"},                                   // no letters or blanks
        {"edFrMCh2", "-1,5x", "15"},                                     // frequencies: digits only
        {"edFrECh1", "1234567", "12345"},
    };
    for (const Case& c : cases) {
        auto* edit = child<QLineEdit>(c.edit);
        edit->clear();
        QTest::keyClicks(edit, c.typed);
        EXPECT_EQ(edit->text(), c.expected) << c.edit << " " << c.typed;
    }
    auto* edit = child<QLineEdit>("edUcLCh1");
    edit->setText("12");
    edit->setCursorPosition(2);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "1");
}

TEST_F(BuzzerFixture, TypedThresholdsAndClearedEdits) {
    chooseSound("cbUcMSoundCh1", 1);
    SoundAlertInputs in;
    in.a.Uc = 3.5; // below the default 5
    window.CheckSoundAlerts(in);
    EXPECT_TRUE(played.empty());

    auto* edit = child<QLineEdit>("edUcMCh1");
    edit->clear(); // disabled: never true, so no sound while it stays empty
    in.a.Uc = 4.0;
    window.CheckSoundAlerts(in);
    EXPECT_EQ(window.conditions().SoundThresholds[0], kNoThreshold);
    EXPECT_TRUE(played.empty());

    QTest::keyClicks(edit, "3,9");
    window.CheckSoundAlerts(in);
    EXPECT_DOUBLE_EQ(window.conditions().SoundThresholds[0], 3.9);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].first, tone(100, 1));
    EXPECT_FALSE(played[0].second);

    // A point typed as the separator is the same threshold, not a tenfold one.
    edit->clear();
    QTest::keyClicks(edit, "1.5");
    window.CheckSoundAlerts(in);
    EXPECT_DOUBLE_EQ(window.conditions().SoundThresholds[0], 1.5);
}

TEST_F(BuzzerFixture, FiredConditionsReachThePlayerOnceAndOnlyTheFirstTone) {
    chooseSound("cbUcESoundCh1", 14); // 1500 Hz, two beeps
    chooseSound("cbFrLSoundCh1", 1);  // 100 Hz, one beep: F = 0 is below 500
    chooseSound("cbUvMSoundCh2", 3);
    AcquisitionState acq;
    acq.ChannelOnB = false;
    acq.SignalParamsA = {3.4, 0.0, 0, 0, 0.0};
    acq.SignalParamsB = {0.0, 9.0, 0, 0, 0.0}; // channel B is off: not tested

    window.CheckSoundAlerts(acq, 20000, 20000); // 2,5 +- 1 V holds for 3.4
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].first, tone(1500, 2));
    EXPECT_FALSE(played[0].second);

    window.CheckSoundAlerts(acq, 20000, 20000); // still true: quiet
    EXPECT_EQ(played.size(), 1u);

    // On the 2 V range the window is 2,5 +- 0.1 V: false for a frame, then true again.
    window.CheckSoundAlerts(acq, 2000, 2000);
    acq.SignalParamsA.Uc = 2.45;
    window.CheckSoundAlerts(acq, 2000, 2000);
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[1].first, tone(1500, 2));
}

TEST_F(BuzzerFixture, OpenPlayAndNoSoundButtons) {
    QString askedFolder;
    window.setSoundFolder("/home/user/tralvex/wav/");
    window.setFileChooser([&askedFolder](const QString& folder) {
        askedFolder = folder;
        return QString("/data/звуки/тревога.wav");
    });
    child<QToolButton>("spbtUvLOpenCh2")->click();
    EXPECT_EQ(askedFolder, "/home/user/tralvex/wav/");
    EXPECT_EQ(window.soundFolder(), "/data/звуки/");
    auto* combo = child<QComboBox>("cbUvLSoundCh2");
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->currentText(), "/data/звуки/тревога.wav");

    // A cancelled dialog changes nothing.
    window.setFileChooser([](const QString&) { return QString(); });
    child<QToolButton>("spbtUcMOpenCh1")->click();
    EXPECT_EQ(child<QComboBox>("cbUcMSoundCh1")->currentIndex(), 0);
    EXPECT_EQ(window.soundFolder(), "/data/звуки/");

    // Play buttons force their sound; "нет" plays nothing.
    chooseSound("cbFrESoundCh1", 16);
    child<QToolButton>("spbtFrEPlayCh1")->click();
    child<QToolButton>("spbtUvLPlayCh2")->click();
    child<QToolButton>("spbtUcMPlayCh2")->click();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0], std::make_pair(tone(2000, 2), true));
    EXPECT_EQ(played[1].first, (AlertSound{AlertSound::Type::WavFile, {}, "/data/звуки/тревога.wav"}));
    EXPECT_TRUE(played[1].second);

    // "Нет звуков" clears its own channel only.
    chooseSound("cbUcMSoundCh1", 5);
    child<QPushButton>("spbtNoSoundCh2")->click();
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->currentText(), "нет");
    EXPECT_EQ(child<QComboBox>("cbUcMSoundCh1")->currentIndex(), 5);
    child<QPushButton>("spbtNoSoundCh1")->click();
    EXPECT_EQ(child<QComboBox>("cbUcMSoundCh1")->currentIndex(), 0);
    EXPECT_EQ(child<QComboBox>("cbFrESoundCh1")->currentIndex(), 0);

    if (const QString dir = qEnvironmentVariable("TRALVEX_SCREENSHOT_DIR"); !dir.isEmpty()) {
        chooseSound("cbUcESoundCh1", 14);
        window.setFileChooser([](const QString&) { return QString("/home/user/tralvex/wav/тревога.wav"); });
        child<QToolButton>("spbtFrLOpenCh2")->click();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.grab().save(QDir(dir).filePath("osc_buzzer.png"));
    }
}

// The real tone player: a tone playing wins over a plain request; a forced one ends it after its
// current beep, and the replaced tone's end does not free the player while the new one plays.
TEST(TonePlayerTest, ForcedToneReplacesAfterTheCurrentBeep) {
    TonePlayer player;
    struct Event {
        bool started;
        Tone tone;
        bool cut;
        qint64 at;
        bool stillPlaying;
    };
    std::vector<Event> events;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&player, &TonePlayer::toneStarted, [&](int hz, int beeps) {
        events.push_back({true, {hz, beeps}, false, clock.elapsed(), player.isPlaying()});
    });
    QObject::connect(&player, &TonePlayer::toneFinished, [&](int hz, int beeps, bool cut) {
        events.push_back({false, {hz, beeps}, cut, clock.elapsed(), player.isPlaying()});
    });

    EXPECT_TRUE(player.play({1500, 2}, false));
    EXPECT_FALSE(player.play({100, 1}, false)); // the tone playing wins
    EXPECT_TRUE(player.play({700, 1}, true));
    EXPECT_TRUE(player.isPlaying());
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), 4u, 3000);
    EXPECT_FALSE(player.isPlaying());

    ASSERT_EQ(events.size(), 4u);
    EXPECT_TRUE(events[0].started);
    EXPECT_EQ(events[0].tone, (Tone{1500, 2}));
    // The first beep is played out; the second is not.
    EXPECT_FALSE(events[1].started);
    EXPECT_TRUE(events[1].cut);
    EXPECT_TRUE(events[1].stillPlaying);
    EXPECT_GE(events[1].at, 100); // the clock started before the first tone was asked for
    EXPECT_TRUE(events[2].started);
    EXPECT_EQ(events[2].tone, (Tone{700, 1}));
    EXPECT_FALSE(events[3].started);
    EXPECT_FALSE(events[3].cut);
    EXPECT_GE(events[3].at, 200);
    EXPECT_TRUE(player.play({100, 1}, false));
}

// The default players with whatever sound output the machine has (usually none): nothing blocks
// the window thread, and the window goes away at once.
TEST(BuzzerWithoutSoundServer, PlaysWithoutWaiting) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A 50 ms, 8 kHz, 8-bit mono WAV file.
    const QString wav = dir.filePath("сигнал.wav");
    {
        QFile f(wav);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const quint32 dataSize = 400;
        auto le32 = [&f](quint32 v) { f.write(reinterpret_cast<const char*>(&v), 4); };
        auto le16 = [&f](quint16 v) { f.write(reinterpret_cast<const char*>(&v), 2); };
        f.write("RIFF");
        le32(36 + dataSize);
        f.write("WAVEfmt ");
        le32(16);
        le16(1);
        le16(1);
        le32(8000);
        le32(8000);
        le16(1);
        le16(8);
        f.write("data");
        le32(dataSize);
        f.write(QByteArray(dataSize, char(0x80)));
    }

    QElapsedTimer clock;
    clock.start();
    auto window = std::make_unique<TfmOSC_Buzzer>();
    window->setFileChooser([&wav](const QString&) { return wav; });
    window->findChild<QToolButton*>("spbtUcLOpenCh1")->click();
    window->findChild<QComboBox*>("cbUcMSoundCh1")->setCurrentIndex(14);
    window->findChild<QComboBox*>("cbUvMSoundCh2")->setCurrentIndex(2);
    SoundAlertInputs in;
    in.a = {6.0, 0.0, 0, 0, 0}; // Uc > 5 on A: a tone
    in.b = {0.0, 6.0, 0, 0, 0}; // Uv > 5 on B: a second tone in the same test, skipped
    window->CheckSoundAlerts(in);
    in.a.Uc = 0.5; // Uc < 1: the WAV file
    window->CheckSoundAlerts(in);
    window->findChild<QToolButton*>("spbtUcLPlayCh1")->click();
    window->findChild<QToolButton*>("spbtUvMPlayCh2")->click();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(window->tonePlayer().isPlaying());

    QTRY_VERIFY_WITH_TIMEOUT(!window->tonePlayer().isPlaying(), 3000);
    QTest::qWait(50);
    clock.restart();
    window.reset();
    EXPECT_LT(clock.elapsed(), 1000);
}

} // namespace
} // namespace tralvex
