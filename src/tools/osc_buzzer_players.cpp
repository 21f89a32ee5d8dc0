#include "osc_buzzer_players.h"
#include "error_reporter.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <utility>

namespace tralvex {

namespace {

// A finished tone's output is closed only this long after its last sample was due, so the
// sound server's latency does not clip the end of the last beep.
constexpr int kDrainMs = 300;

QAudioFormat toneFormat() {
    QAudioFormat format;
    format.setSampleRate(kToneSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace

// Lives on the player's thread and plays one job after the other. Time is kept by the job's own
// clock, not by the sound output, so a tone lasts as long with or without a sound server.
class ToneWorker : public QObject {
public:
    using Report = std::function<void(const std::shared_ptr<ToneJob>&, bool started, bool cut)>;

    explicit ToneWorker(Report report) : report_(std::move(report)), step_(new QTimer(this)) {
        step_->setSingleShot(true);
        step_->setTimerType(Qt::PreciseTimer);
        connectGuarded(step_, &QTimer::timeout, this, &ToneWorker::advance);
    }

    void enqueue(std::shared_ptr<ToneJob> job) {
        if (!active_) {
            begin(std::move(job));
            return;
        }
        // Only the newest replacement waits; one that never started is over.
        if (pending_)
            report_(std::exchange(pending_, nullptr), false, true);
        pending_ = std::move(job);
        advance(); // in a gap the replaced tone ends now
    }

    void shutdown() {
        step_->stop();
        delete sink_;
        sink_ = nullptr;
        // Outputs still draining are children of this worker.
        for (QAudioSink* draining : findChildren<QAudioSink*>(Qt::FindDirectChildrenOnly))
            delete draining;
        active_.reset();
        pending_.reset();
    }

private:
    void begin(std::shared_ptr<ToneJob> job) {
        active_ = std::move(job);
        clock_.start();
        report_(active_, true, false);
        if (!active_->device.isNull()) {
            const std::vector<std::int16_t> pcm = TonePcm(active_->tone);
            if (!pcm.empty()) {
                sink_ = new QAudioSink(active_->device, toneFormat(), this);
                auto* source = new QBuffer(sink_); // goes with its output
                source->setData(reinterpret_cast<const char*>(pcm.data()),
                                static_cast<qsizetype>(pcm.size() * sizeof(std::int16_t)));
                source->open(QIODevice::ReadOnly);
                // Fails at once with OpenError when there is no sound server; the clock goes on.
                sink_->start(source);
            }
        }
        advance();
    }

    // Ends the job when its time is up, or when it was replaced and the current beep is over;
    // otherwise waits for the end of the current or the next beep.
    void advance() {
        if (!active_)
            return;
        const qint64 now = clock_.elapsed();
        const Tone& tone = active_->tone;
        if (now >= ToneDurationMs(tone)) {
            end(false, kDrainMs);
            return;
        }
        const qint64 period = kToneBeepMs + kToneGapMs;
        const qint64 beep = now / period;
        const bool inGap = now % period >= kToneBeepMs;
        if (inGap && active_->stop) {
            // The output runs a little behind the clock: it is closed in the middle of the gap,
            // after the beep has sounded out and before the next one would start.
            const qint64 middleOfGap = beep * period + kToneBeepMs + kToneGapMs / 2;
            end(true, static_cast<int>(std::max<qint64>(0, middleOfGap - now)));
            return;
        }
        const qint64 nextCheck = (inGap ? beep + 1 : beep) * period + kToneBeepMs;
        step_->start(static_cast<int>(std::max<qint64>(0, nextCheck - now)));
    }

    // The job is over for the player at once; its output is closed closeAfterMs later.
    void end(bool cut, int closeAfterMs) {
        step_->stop();
        if (sink_) {
            QTimer::singleShot(closeAfterMs, sink_, &QObject::deleteLater);
            sink_ = nullptr;
        }
        report_(std::exchange(active_, nullptr), false, cut);
        if (pending_)
            begin(std::exchange(pending_, nullptr));
    }

    Report report_;
    QTimer* step_;
    QElapsedTimer clock_;
    std::shared_ptr<ToneJob> active_;
    std::shared_ptr<ToneJob> pending_;
    QAudioSink* sink_ = nullptr;
};

TonePlayer::TonePlayer(QObject* parent) : QObject(parent) {
    // Reports are handed to the window thread; once this player is gone they are dropped.
    worker_ = new ToneWorker([this](const std::shared_ptr<ToneJob>& job, bool started, bool cut) {
        QMetaObject::invokeMethod(
            this,
            [this, job, started, cut] {
                if (started)
                    emit toneStarted(job->tone.frequencyHz, job->tone.beeps);
                else
                    jobFinished(job, cut);
            },
            Qt::QueuedConnection);
    });
    worker_->moveToThread(&thread_);
    thread_.setObjectName("TPlayToneThread");
    thread_.start();
}

TonePlayer::~TonePlayer() {
    QMetaObject::invokeMethod(
        worker_, [w = worker_] { w->shutdown(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    delete worker_;
}

bool TonePlayer::play(const Tone& tone, bool force) {
    if (current_) {
        if (!force)
            return false;
        current_->stop = true;
    }
    auto job = std::make_shared<ToneJob>();
    job->tone = tone;
    // Asked on the window thread, where the multimedia backend was first set up.
    job->device = QMediaDevices::defaultAudioOutput();
    current_ = job;
    QMetaObject::invokeMethod(
        worker_, [w = worker_, job] { w->enqueue(job); }, Qt::QueuedConnection);
    return true;
}

void TonePlayer::jobFinished(const std::shared_ptr<ToneJob>& job, bool cut) {
    // A replaced tone ends after its successor started: it must not clear the successor.
    if (current_ == job)
        current_.reset();
    emit toneFinished(job->tone.frequencyHz, job->tone.beeps, cut);
}

WavPlayer::WavPlayer(QObject* parent) : QObject(parent) {}

WavPlayer::~WavPlayer() = default;

void WavPlayer::play(const QString& path) {
    if (path.isEmpty())
        return;
    if (!effect_)
        effect_ = new QSoundEffect(this);
    // Loading and playing go on in the background; without a sound server the effect reports
    // playing for ever, which nothing here waits for.
    effect_->stop();
    effect_->setSource(QUrl::fromLocalFile(path));
    effect_->play();
}

} // namespace tralvex
