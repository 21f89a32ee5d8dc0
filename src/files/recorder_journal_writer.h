#pragma once
// Writes a recording's journal (recorder_journal.h) as it grows. append() only encodes the
// points into memory; a thread of the writer's own puts them into the file and onto the disk
// (write, then fdatasync) every few seconds, so neither the window thread nor the instrument's
// stream ever waits for the disk. A failed write ends the writing, never the recording: the
// owner learns it once through takeFailure().

#include "recorder_journal.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

namespace tralvex {

// How often the points reach the disk: a kill loses at most this much of a recording.
inline constexpr std::chrono::milliseconds kJournalFlushInterval{2000};

class RecorderJournalWriter {
public:
    // Creates the file (and its folder), replacing one of the same name, and writes the head.
    RecorderJournalWriter(std::filesystem::path path, const RecorderJournalHead& head,
                          std::chrono::milliseconds flushInterval = kJournalFlushInterval);
    // Writes what is pending and keeps the file: only discard() says the recording ended well.
    ~RecorderJournalWriter();
    RecorderJournalWriter(const RecorderJournalWriter&) = delete;
    RecorderJournalWriter& operator=(const RecorderJournalWriter&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // The points one frame added to each channel the head has on (see AppendJournalChunk).
    void append(std::span<const double> a, std::span<const double> b);
    // Writes everything appended so far and waits until it is on the disk (or has failed).
    void flush();
    // The recording ended cleanly: the thread ends without writing what is pending, and the file
    // is removed.
    void discard();

    // The text of the first failed write, returned once; nothing when all went well.
    std::optional<std::string> takeFailure();

private:
    void run();
    bool writeOut(const std::string& bytes);
    void fail(const std::string& action, int error);

    const std::filesystem::path path_;
    const RecorderJournalHead head_;
    const std::chrono::milliseconds interval_;
    int fd_ = -1;

    std::mutex mutex_;
    std::condition_variable wake_, flushed_;
    std::string pending_;          // encoded chunks not yet handed to the thread
    std::uint64_t flushAsked_ = 0; // generation of flush() calls
    std::uint64_t flushDone_ = 0;  // the generation the thread has written
    bool stop_ = false, discard_ = false;
    std::atomic<bool> failed_{false};    // set once by the thread; append() stops encoding
    std::optional<std::string> failure_; // under mutex_
    bool failureTaken_ = false;
    std::thread thread_;
};

} // namespace tralvex
