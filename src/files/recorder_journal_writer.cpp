/*
 * Does the journal's file work on a thread of its own. The constructor starts run(), which creates
 * the file and writes the head. The thread then wakes every interval, or at once for flush() or a
 * stop, takes pending_ under the mutex and writes it outside the lock. flush() and the thread meet
 * through the generation counters flushAsked_ and flushDone_, with flushed_ announcing each
 * finished batch. The destructor sets only stop_, so one last batch is written; discard() also
 * sets discard_, so the thread leaves without writing and the file is then removed.
 */
#include "recorder_journal_writer.h"

#include "atomic_write.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tralvex {

RecorderJournalWriter::RecorderJournalWriter(std::filesystem::path path, const RecorderJournalHead& head,
                                             std::chrono::milliseconds flushInterval)
    : path_(std::move(path)), head_(head), interval_(flushInterval) {
    EncodeJournalHead(head_); // a head without a channel is the caller's fault: thrown here, not on the thread
    thread_ = std::thread([this] { run(); });
}

RecorderJournalWriter::~RecorderJournalWriter() {
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void RecorderJournalWriter::append(std::span<const double> a, std::span<const double> b) {
    // After a failure nothing more reaches the file, so encoding is skipped. The relaxed load may
    // let one more chunk through, and the thread then drops it unwritten.
    if (failed_.load(std::memory_order_relaxed))
        return;
    std::lock_guard lock(mutex_);
    AppendJournalChunk(pending_, head_, a, b);
}

void RecorderJournalWriter::flush() {
    std::unique_lock lock(mutex_);
    // Once stop_ is set the thread may already have ended, and waiting for a new generation would
    // never return.
    if (stop_)
        return;
    // Each call takes a new generation number. The thread records the number it saw when it took
    // pending_, so flush number 3 returns once a batch taken at generation 3 or later has been
    // written or skipped.
    const std::uint64_t generation = ++flushAsked_;
    wake_.notify_one();
    flushed_.wait(lock, [&] { return flushDone_ >= generation; });
}

void RecorderJournalWriter::discard() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            discard_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    std::error_code ignored; // a journal left behind is only offered once more at the next start
    std::filesystem::remove(path_, ignored);
}

std::optional<std::string> RecorderJournalWriter::takeFailure() {
    if (!failed_.load())
        return std::nullopt;
    std::lock_guard lock(mutex_);
    if (failureTaken_)
        return std::nullopt;
    failureTaken_ = true;
    return failure_;
}

void RecorderJournalWriter::run() {
    std::error_code ignored; // a folder that cannot be made shows up as the file's error
    std::filesystem::create_directories(path_.parent_path(), ignored);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        fail("создать", errno);
    } else if (writeOut(EncodeJournalHead(head_))) {
        // The new name itself reaches the disk, so a power cut cannot lose the whole file.
        const int folder = ::open(path_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }

    std::string writing; // swapped with pending_, so both keep their capacity
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait_for(lock, interval_, [this] { return stop_ || flushAsked_ != flushDone_; });
        // discard_ is only ever set together with stop_, and it is checked before the swap, so
        // pending points are dropped rather than written.
        if (discard_)
            break;
        writing.swap(pending_);
        const std::uint64_t generation = flushAsked_;
        // stop_ is read together with the batch, so the final pass writes everything that was
        // pending at the stop and then leaves the loop.
        const bool stopping = stop_;
        lock.unlock();
        if (!writing.empty() && !failed_.load())
            writeOut(writing);
        writing.clear();
        lock.lock();
        flushDone_ = generation;
        flushed_.notify_all();
        if (stopping)
            break;
    }
    lock.unlock();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool RecorderJournalWriter::writeOut(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write that returns 0 gives no errno of its own, so it is reported as a full disk.
        if (n <= 0) {
            fail("записать", n < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fdatasync(fd_) != 0) {
        fail("записать", errno);
        return false;
    }
    return true;
}

void RecorderJournalWriter::fail(const std::string& action, int error) {
    std::lock_guard lock(mutex_);
    // Only the first failure's text is kept. failed_ is stored after failure_ and both under the
    // mutex, so takeFailure, which reads failed_ and then locks, always finds the text.
    if (failed_.load())
        return;
    failure_ = "Не удалось " + action + " журнал записи самописца " + path_.string() + ": " + SystemErrorText(error) +
               "\r\nЗапись продолжается, но при сбое программы её несохранённые точки будут потеряны.";
    failed_.store(true);
}

} // namespace tralvex
