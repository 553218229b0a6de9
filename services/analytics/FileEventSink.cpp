/*
 * Appends events to a file of JSON lines and reports each batch's outcome on the main thread. The
 * constructor reads the file back first, so the uuids it holds are known before the first batch
 * arrives. Deliver only queues a batch and wakes one worker, which takes the jobs in order and
 * writes each through Append. The mutex covers the queue, the stop flag and the start of the
 * worker, but not the file work.
 */
#include "services/analytics/FileEventSink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/app/Log.h"

namespace tovira::services {
namespace {

// Reads errno, so it must run right after the failed call and before a close can change the value.
std::string Errno(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

FileEventSink::FileEventSink(std::filesystem::path dir) : path_(std::move(dir) / FileName) {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;  // nothing delivered yet
    std::ostringstream all;
    all << in.rdbuf();
    const std::string text = all.str();
    in.close();

    // Everything up to the last newline is kept: of 10 bytes with that newline at index 6, 7 stay
    // and 3 are cut. Without a newline nothing is kept.
    const std::size_t end = text.rfind('\n');
    const std::size_t whole = end == std::string::npos ? 0 : end + 1;
    if (whole < text.size()) {
        std::error_code ec;
        std::filesystem::resize_file(path_, whole, ec);
        if (ec)
            openError_ = "the analytics file " + path_.string() +
                         " ends in a cut-off line that cannot be removed (" + ec.message() +
                         "); no event is written to it";
        else
            engine::Log::Warning("Analytics: cut off a line of " + path_.string() +
                                 " that a stopped run left half-written; its event is sent again");
    }
    std::istringstream lines(text.substr(0, whole));
    std::string line;
    int unreadable = 0;
    while (std::getline(lines, line)) {
        // With exceptions off, a bad line gives a discarded value, which is no object and so
        // counts as unreadable.
        const nlohmann::json json = nlohmann::json::parse(line, nullptr, false);
        if (json.is_object() && json.contains("uuid") && json["uuid"].is_string())
            stored_.insert(json["uuid"].get<std::string>());
        else
            ++unreadable;
    }
    if (unreadable > 0)
        engine::Log::Warning("Analytics: " + std::to_string(unreadable) + " line(s) of " + path_.string() +
                             " are not events; they are kept as they are");
}

FileEventSink::~FileEventSink() {
    {
        // The flag is set under the mutex, so the worker cannot miss it between testing its
        // condition and going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable()) worker_.join();
}

void FileEventSink::Deliver(std::vector<AnalyticsEvent> batch, Completion<Result> done) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{std::move(batch), std::move(done)});
        // Started on the first batch: a sink that is never handed one costs no thread.
        if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
    }
    wake_.notify_one();
}

void FileEventSink::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and every batch handed over is done
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        // Released during the disk work, so that Deliver does not wait for it.
        lock.unlock();
        CompleteOnMainThread(std::move(job.done), Append(job.batch));
        lock.lock();
    }
}

FileEventSink::Result FileEventSink::Append(const std::vector<AnalyticsEvent>& batch) {
    if (!openError_.empty()) return Result::Failed(openError_);
    std::string text;
    std::unordered_set<std::string> added;
    for (const AnalyticsEvent& e : batch) {
        // Skips uuids already stored or seen earlier in this batch: A, A, B with B stored adds one
        // line, for A.
        if (stored_.count(e.uuid) || !added.insert(e.uuid).second) continue;
        text += e.ToJson().dump() + "\n";
    }
    if (text.empty()) return Result::Stored();

    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return Result::Failed(Errno("cannot open", path_));
    // One write for the batch: a kill leaves whole lines and at most one cut-off last line.
    std::size_t written = 0;
    // A write may take fewer bytes than asked: after 60 of 100, the next one starts at offset 60.
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string error = Errno("cannot write", path_);
            ::close(fd);
            return Result::Failed(error);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const std::string error = Errno("cannot flush", path_);
        ::close(fd);
        return Result::Failed(error);
    }
    ::close(fd);
    // Uuids are remembered only after the flush, so a batch that failed is not skipped when it is
    // handed over again.
    stored_.insert(added.begin(), added.end());
    return Result::Stored();
}

}  // namespace tovira::services
