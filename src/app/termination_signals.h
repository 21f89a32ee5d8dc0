#pragma once
// SIGTERM and SIGINT end the application as closing its main window does: the captures are
// stopped, the settings written, the message loop left. The signal handler only writes a byte to
// a pipe; the window thread reads it through a socket notifier and does the rest, as nothing but
// such a write is safe inside a signal handler.

#include <QObject>
#include <QPointer>
#include <QWidget>

class QSocketNotifier;

namespace tralvex {

class TerminationSignals : public QObject {
    Q_OBJECT

public:
    // Takes SIGTERM and SIGINT over for the life of this object (one at a time in a process).
    explicit TerminationSignals(QWidget* mainWindow, QObject* parent = nullptr);
    ~TerminationSignals() override;

    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

private:
    void signalArrived();

    QPointer<QWidget> window_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tralvex
