#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

#include "services/analytics/EventSink.h"

namespace tovira::services {

/// The local sink: one JSON line per event appended to `analytics.jsonl` in the data folder,
/// flushed to the disk once per batch before it acknowledges. The write and the flush run on
/// a worker thread of the sink, one batch after another, so no frame waits for the disk; the
/// acknowledgement comes on the main thread. Destroying the sink finishes the batches it was
/// handed (their completions are still dispatched). It remembers every uuid in the file, so a
/// batch handed to it again adds nothing; a line cut short by a kill (the file does not end
/// in a newline) was never acknowledged and is cut off when the sink opens.
class FileEventSink final : public EventSink {
public:
    static constexpr const char* FileName = "analytics.jsonl";
    /// Read whole at start to know its uuids: years of play stay far below it.
    static constexpr std::uintmax_t MaxFileBytes = 64u << 20;

    explicit FileEventSink(std::filesystem::path dir);
    ~FileEventSink() override;
    FileEventSink(const FileEventSink&) = delete;
    FileEventSink& operator=(const FileEventSink&) = delete;

    void Deliver(std::vector<AnalyticsEvent> batch, Completion<Result> done) override;

    const std::filesystem::path& Path() const { return path_; }

private:
    struct Job {
        std::vector<AnalyticsEvent> batch;
        Completion<Result> done;
    };

    void Work();
    Result Append(const std::vector<AnalyticsEvent>& batch);

    std::filesystem::path path_;
    // Read and written only by the worker once it runs.
    std::unordered_set<std::string> stored_;
    std::string openError_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace tovira::services
