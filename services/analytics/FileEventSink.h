#pragma once

#include <filesystem>
#include <string>
#include <unordered_set>

#include "services/analytics/EventSink.h"

namespace tovira::services {

/// The local sink: one JSON line per event appended to `analytics.jsonl` in the data folder,
/// flushed to the disk before it acknowledges. It remembers every uuid in the file, so a
/// batch handed to it again adds nothing; a line cut short by a kill (the file does not end
/// in a newline) was never acknowledged and is cut off when the sink opens.
class FileEventSink final : public EventSink {
public:
    static constexpr const char* FileName = "analytics.jsonl";

    explicit FileEventSink(std::filesystem::path dir);

    void Deliver(std::vector<AnalyticsEvent> batch, Completion<Result> done) override;

    const std::filesystem::path& Path() const { return path_; }

private:
    Result Append(const std::vector<AnalyticsEvent>& batch);

    std::filesystem::path path_;
    std::unordered_set<std::string> stored_;
    std::string openError_;
};

}  // namespace tovira::services
