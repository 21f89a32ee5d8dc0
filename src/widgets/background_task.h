#pragma once
// Long file work off the window thread: the window keeps drawing while a file of a day's
// recording is read or written, and after a moment a busy box says what is going on.

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

#include <chrono>
#include <future>
#include <thread>
#include <type_traits>

namespace tralvex {

// How long work may run before the busy box shows.
inline constexpr int kBusyBoxDelayMs = 200;

// Runs `work` on a thread of its own and returns its result (or rethrows its exception). Until it
// is done the window thread handles paint and timer events but no user input, so no command
// can start on data that is still being read or written.
template <class Work> std::invoke_result_t<Work> runInBackground(QWidget* parent, const QString& text, Work work) {
    using Result = std::invoke_result_t<Work>;
    std::packaged_task<Result()> task(std::move(work));
    std::future<Result> result = task.get_future();
    std::thread thread(std::move(task));

    if (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QProgressDialog busy(text, QString(), 0, 0, parent);
        busy.setWindowModality(Qt::WindowModal);
        busy.setCancelButton(nullptr);
        busy.setMinimumDuration(kBusyBoxDelayMs);
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&result, &loop] {
            if (result.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                loop.quit();
        });
        poll.start();
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    thread.join();
    return result.get();
}

} // namespace tralvex
