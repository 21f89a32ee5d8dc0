#pragma once
// The help's pictures taken from the running program (tralvex --simulator --screenshot
// NAME=FILE ...): each named window is brought up by a short script of what a user would do
// (choose the page, press buttons, wait for the capture), grabbed into a PNG and closed again;
// the program quits after the last one. scripts/help-screenshots.sh lists the names.

#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QWidget;

namespace tralvex {

class TfmMain;

class HelpScreenshots : public QObject {
    Q_OBJECT

public:
    // shots: (window name, PNG file). Starts once the main window's device start-up has run.
    HelpScreenshots(TfmMain& main, std::vector<std::pair<QString, QString>> shots);

    // The names the script knows, in the order of the help.
    static QStringList names();
    // True once every picture has been written (an unknown name or a failed step is not).
    bool allWritten() const { return written_ == shots_.size(); }

private:
    void startShot();
    void runStep();
    void stepDone(int delayMs = 150);
    void shotFailed(const QString& why);
    void nextShot();
    QObject* findObject(const QString& name) const;
    void waitUntilIdle(int waitedMs);
    void grab(QWidget* window);

    TfmMain& main_;
    std::vector<std::pair<QString, QString>> shots_;
    std::size_t shot_ = 0;
    QStringList steps_;
    qsizetype step_ = 0;
    std::size_t written_ = 0;
};

} // namespace tralvex
