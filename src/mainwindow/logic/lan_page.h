#pragma once

#include "bus_search.h"
#include "channel_setup.h"
#include "generator_edit.h"
#include "logic_page_access.h"
#include "logic_state.h"
#include "logic_trigger.h"
#include "shell/page.h"

#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QTableView;
class QTimer;
class QVBoxLayout;

namespace tralvex {

class CaptureCycle;
class LaneChart;
class MarkerOverlay;
class GeneratorTableModel;
class SpeedButton;
class TfmLANSetup;
class TfmLANStat;
class TfmLAN_UART;
class TfmLAN_SPI;
class TfmLAN_I2C;
class TfmLAN_1Wire;

// The logic analyser page (tsLAN): sixteen channels (bus A, and bus B as a second input bus)
// captured one frame per Run at the chosen sample period and drawn on the lane chart, bus B
// alternatively playing the generator pattern; the trigger (edge, bus mask, pulses to skip),
// the time-axis magnification and scrolling, the two markers with the bus bytes under them, the
// search of a bus value, and the names and colours of the channels.
//
// The page owns the LogicState (buffers, periods, window, search state) and the channel names;
// the protocol windows reach them through LogicPageAccess and are created and opened here
// (lan_protocols.cpp), so the shell never names them.
//
// Sources by concern: lan_page.cpp (settings, bus role, periods, magnification, scrolling),
// lan_layout.cpp (widgets), lan_capture.cpp (run cycle and trigger controls), lan_markers.cpp
// (readouts and search), lan_channels.cpp (channel labels, names, colours, setup files),
// lan_generator_layout.cpp, lan_generator.cpp and lan_generator_draw.cpp (the generator
// editor: its table and buttons, pattern files, drawing on the chart), lan_patch.cpp (patch
// mode), lan_statistics.cpp (the statistics window), lan_data_file.cpp (data files) and lan_protocols.cpp (the protocol
// analyser windows).
class LanPage : public QWidget, public MainPage, public LogicPageAccess {
    Q_OBJECT

public:
    explicit LanPage(PageContext& ctx, QWidget* parent = nullptr);
    ~LanPage() override;

    // MainPage
    QWidget* widget() override { return this; }
    QString caption() const override;
    PageMenuHints menuHints() const override;
    void connectMenu() override;
    void addSettingsRows(SettingsTable& table) override;
    void pageActivated() override;
    PictureSource* pictureSource() override;
    bool isMeasuring() const override;
    void stopForClose() override;
    // Empties all traces; in generator mode the pattern is cleared and drawn.
    void clear() override;
    // lan_data_file.cpp
    int dataFileKind() const override;
    bool hasData() const override;
    DataFileContent dataFileContent() const override;
    void openData(const DataFileContent& file) override;
    QString exportFormat() const override;
    std::function<std::string()> exportText() const override;

    // What other windows use.
    logic::LogicState& logic() { return state; }
    const logic::ChannelSetup& channelNames() const { return channels; }
    LaneChart* chart() const { return chLAN; }
    MarkerOverlay* markers() const { return markerOverlay; }
    // Puts marker 1 or 2 on a time in µs from the capture start on a channel's trace and scrolls
    // it into view.
    void MoveLANMarkerToTime(int channel, int marker, double timeUs) override;

    // LogicPageAccess (lan_protocols.cpp)
    LogicBuffers buffers() const override;
    double markerTime(int marker) const override;
    QStringList LANChannelNames() const override;
    int channelCount() const override;
    std::span<std::uint8_t> generatorPattern() override;
    void RefreshGeneratorRange(std::size_t first, std::size_t last) override;
    QWidget* mainWindow() const override { return window(); }

    // The protocol analyser windows, created with the page.
    TfmLAN_UART* uartWindow() const { return fmLAN_UART; }
    TfmLAN_SPI* spiWindow() const { return fmLAN_SPI; }
    TfmLAN_I2C* i2cWindow() const { return fmLAN_I2C; }
    TfmLAN_1Wire* oneWireWindow() const { return fmLAN_1Wire; }
    // The traces follow the buffers again after another window changed them.
    // Every trace anew, the patch buttons and the statistics; the generator table too unless
    // `patternKept` says bus B still holds the pattern it shows.
    void redrawTraces(bool patternKept = false);
    // The frame of the last capture as the worker delivered it (for tests and the data file).
    void completeCapture(const Frame& frame);

    // The box with a single Yes button that tells a search found nothing; tests replace it.
    using MessageFunction = std::function<void(const QString& text)>;
    void setMessageBoxFunction(MessageFunction function) { messageBox = std::move(function); }
    // A Yes/No question (overwriting a file, a distorting splice); tests replace it.
    using QuestionFunction = std::function<bool(const QString& text)>;
    void setQuestionFunction(QuestionFunction function) { question = std::move(function); }

    // --- generator editor ---
    // Rows top..bottom (1..1024) of the table selected, as by the mouse.
    void selectGeneratorRows(int top, int bottom);
    logic::RowSelection generatorSelection() const;
    QTableView* generatorTable() const { return strgridLANGenerator; }
    // Pattern files by path (the dialogs only choose it). Saving adds the extension where the
    // name lacks it and returns the file written; nothing is written when the overwrite question
    // is answered No (an empty path then).
    void openGeneratorPattern(const std::filesystem::path& file);
    std::filesystem::path saveGeneratorPattern(const std::filesystem::path& file);
    // The table and the chart follow pattern steps first..last (another window wrote them).
    void RefreshGeneratorRange(int first, int last);
    void DrawGeneratorPattern(int first, int last);

    // --- statistics ---
    QWidget* statisticsWindow() const;
    void RecomputeLogicStatistics();

    // The dialog that edits a channel's name and colour (fmLANSetup).
    TfmLANSetup* channelDialog() const { return setupDialog; }
    // Channel-setup files: saving and loading by path (the dialogs only choose the path).
    void saveChannelSetup(const std::filesystem::path& file);
    void openChannelSetup(const std::filesystem::path& file);
    // Sets a channel's name and colour as the dialog's OK does.
    void setChannel(int channel, const QString& name, std::int32_t colour);

public slots:
    // --- lan_page.cpp ---
    void spbtLANTimeDiv05usClick(tralvex::SpeedButton* button = nullptr);
    void spbtLANTimeScale1Click(tralvex::SpeedButton* button = nullptr);
    void spbtLANModeBusGClick();
    void scbrLANScroll(int position);
    void chLANAfterDraw();

    // --- lan_capture.cpp ---
    void spbtLANRunClick();
    void spbtLANTriggerOnClick();
    void miLANKeepOUTClick();

    // --- lan_markers.cpp ---
    void UpdateLogicMarkerReadouts();
    void SyncSearchFields();
    void spbtOpenLANFindForwardClick();
    void spbtOpenLANFindBackClick();

    // --- lan_channels.cpp ---
    void lbLANChA0CaptionClick(int channel);
    void UpdateLANChannelLists();
    void spbtSaveLANSetupClick();
    void spbtOpenLANSetupClick();

    // --- lan_generator.cpp ---
    void spbtLANGeneratorSelectEditClick();
    void spbtNewGeneratorDataClick();
    void spbtOpenGeneratorDataClick();
    void spbtSaveGeneratorDataClick();
    void spbtUpGeneratorDataClick();
    void spbtDownGeneratorDataClick();
    void spbtCutGeneratorDataClick();
    void spbtCopyGeneratorDataClick();
    void spbtPasteGeneratorDataClick();
    void generatorBlockClick(tralvex::logic::BlockOp op);
    void spbtLANGeneratorAllMultiClick();
    void spbtLANGeneratorChMultiClick();
    void spbtLANGeneratorINCClick(bool up);
    void UpdateGeneratorSelectionLabel();
    void miLANSelectByMarkerClick();
    void selectAllGeneratorRows();
    void toggleGeneratorEditMode();

    // --- lan_patch.cpp ---
    void miLANPatchClick();
    void spbtPatchClick();
    void spbtPatchShiftLeftMouseDown();
    void spbtPatchShiftRightMouseDown();
    void spbtPatchShiftLeftMouseUp();
    void timerRepeatPatchShiftTimer();
    void HidePatch();

    // --- lan_statistics.cpp ---
    void miLANStatClick();
    void miLANStatOnTopClick();

signals:
    // Channel names changed: the protocol windows refresh their channel lists.
    void channelListsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // lan_protocols.cpp
    void createProtocolWindows();
    void connectProtocolMenu();

    // lan_layout.cpp
    QWidget* buildChartArea();
    QWidget* buildReadouts();
    QWidget* buildControls();
    void buildTimeControls(QWidget* panel, QVBoxLayout* column);
    void buildTriggerControls(QWidget* panel, QVBoxLayout* column);
    // lan_generator_layout.cpp / lan_patch.cpp
    QWidget* buildGenerator();
    void buildPatchButtons();
    void placePatchButtons();
    void shiftPatch(bool right);
    void setGeneratorButtonsEnabled(bool enabled);
    // lan_generator.cpp / lan_generator_draw.cpp
    int generatorChannel(QLineEdit* edit, const char* button) const;
    int generatorStep() const;
    void applyGeneratorChange(logic::StepRange changed);
    void applyGeneratorSelection(logic::RowSelection selection);
    bool chartMouseEvent(QEvent* event);
    bool generatorTableKey(QEvent* event);
    bool ask(const QString& text);
    // lan_statistics.cpp
    void statisticsFormShow();
    void showStatisticsCaptions();

    // lan_page.cpp / lan_capture.cpp / lan_markers.cpp / lan_channels.cpp
    void applyAxis();
    void applyRegimSetting(int value);
    void applyTagDivSetting(int tag);
    std::vector<struct TimedWrite> SendLogicConfig();
    void search(bool forward);
    void placeMarker(int index, const logic::MarkerPlacement& placement);
    logic::PlotGeometry plotGeometry() const;
    void placeChannelLabels();
    void showChannel(int channel);
    void focusIfActive();
    logic::LogicBus searchSource() const;

    PageContext& ctx;
    logic::LogicState state;
    logic::ChannelSetup channels;
    TfmLANSetup* setupDialog = nullptr;
    TfmLAN_UART* fmLAN_UART = nullptr;
    TfmLAN_SPI* fmLAN_SPI = nullptr;
    TfmLAN_I2C* fmLAN_I2C = nullptr;
    TfmLAN_1Wire* fmLAN_1Wire = nullptr;

    // Widgets, named as their objectNames.
    LaneChart* chLAN = nullptr;
    QScrollBar* scbrLAN = nullptr;
    MarkerOverlay* markerOverlay = nullptr;
    QGroupBox* grboxLANChannels = nullptr;
    std::array<QLabel*, logic::kChannels> channelLabels{};
    SpeedButton* spbtLANRun = nullptr;
    SpeedButton* spbtLANModeBusG = nullptr;
    SpeedButton* spbtLANModeBusA = nullptr;
    std::vector<SpeedButton*> timeButtons;
    QButtonGroup* timeGroup = nullptr;
    SpeedButton* spbtLANTimeDiv05us = nullptr;
    SpeedButton* LastLANTimeButton = nullptr;
    QButtonGroup* scaleGroup = nullptr;
    SpeedButton* spbtLANTriggerOn = nullptr;
    SpeedButton* spbtLANTriggerEdgeRising = nullptr;
    SpeedButton* spbtLANTriggerEdgeFailling = nullptr;
    SpeedButton* spbtLANTriggerMask = nullptr;
    QComboBox* cbLANTriggerEdgeCh = nullptr;
    QLineEdit* edLANTriggerMask = nullptr;
    SpeedButton* spbtLANTriggerMaskOnBusA = nullptr;
    SpeedButton* spbtLANTriggerMaskOnBusB = nullptr;
    SpeedButton* spbtLANPassImpulsRising = nullptr;
    SpeedButton* spbtLANPassImpulsFailling = nullptr;
    QSpinBox* udLANPassImpuls = nullptr;
    QComboBox* cbLANPassImpulsCh = nullptr;
    SpeedButton* spbtSaveLANSetup = nullptr;
    SpeedButton* spbtOpenLANSetup = nullptr;
    QLabel* lbLANMarker1Time = nullptr;
    QLabel* lbLANMarker2Time = nullptr;
    QLabel* lbLANMarker2Sub1Time = nullptr;
    std::array<QLabel*, 8> busLabels{}; // marker 1 A bin, hex, B bin, hex; marker 2 likewise
    QLineEdit* edLANFindBIN = nullptr;
    QLineEdit* edLANFindHEX = nullptr;
    QLineEdit* edLANFindDEC = nullptr;
    QRadioButton* rbLANFindSourceBusA = nullptr;
    QRadioButton* rbLANFindSourceBusB = nullptr;
    SpeedButton* spbtOpenLANFindForward = nullptr;
    SpeedButton* spbtOpenLANFindBack = nullptr;

    // Generator editor.
    QGroupBox* grboxLANGenerator = nullptr;
    QTableView* strgridLANGenerator = nullptr;
    GeneratorTableModel* generatorModel = nullptr;
    QLabel* lbLANGeneratorSelectCell = nullptr;
    SpeedButton* spbtLANGeneratorSelectEdit = nullptr;
    SpeedButton* spbtPasteGeneratorData = nullptr;
    std::vector<SpeedButton*> blockButtons; // disabled in direct-edit mode
    QLineEdit* edLANGeneratorCh0 = nullptr;
    QLineEdit* edLANGeneratorCh1 = nullptr;
    QLineEdit* edLANGeneratorChInv = nullptr;
    QLineEdit* edLANGeneratorChMulti = nullptr;
    QLineEdit* spbtLANGeneratorStep = nullptr;
    // A mouse stroke on the bus B lanes.
    struct Stroke {
        bool active = false;
        bool clickPending = false;
        bool value = true;
        std::uint8_t mask = 0;
        int lastX = 0;
    } stroke;

    // Patch mode.
    SpeedButton* spbtPatch = nullptr;
    SpeedButton* spbtPatchShiftLeft = nullptr;
    SpeedButton* spbtPatchShiftRight = nullptr;
    QTimer* timerRepeatPatchShift = nullptr;
    int repeatDirection = 0; // the timer's Tag: 0 none, 1 left, 2 right

    TfmLANStat* fmLANStat = nullptr;

    // The search field typed in since the last synchronisation.
    std::optional<logic::SearchField> editedSearchField;
    CaptureCycle* cycle = nullptr;
    MessageFunction messageBox;
    QuestionFunction question;
    bool patchMode() const;
};

} // namespace tralvex
