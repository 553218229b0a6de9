#include "services/analytics/FileEventSink.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sstream>

#include "engine/app/Log.h"
#include "engine/storage/RegularFile.h"

namespace tovira::services {
namespace {

// Reads errno, so it must run right after the failed call and before a close can change the value.
std::string Errno(const std::string& what, const std::filesystem::path& path) {
    return what + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

FileEventSink::FileEventSink(std::filesystem::path dir) : path_(std::move(dir) / FileName) {
    // Not text-checked here: NUL bytes are damage of the file's own kind, below.
    engine::FileRead read =
        engine::ReadRegularFile(path_, engine::FileLimits{MaxFileBytes, false, path_.parent_path()});
    if (read.Missing()) return;  // nothing delivered yet
    if (!read.text) {
        openError_ =
            "the analytics file " + path_.string() + " " + read.error + "; no event is written to it";
        engine::Log::Error("Analytics: " + openError_);
        return;
    }
    const std::string text = std::move(*read.text);
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        // A disk that lost the end of the file fills it with zeros: not a cut-off line, and
        // not to be cut away, since whole events may follow.
        const std::filesystem::path aside = path_.string() + ".damaged-" + std::to_string(::time(nullptr));
        std::error_code ec;
        std::filesystem::rename(path_, aside, ec);
        if (ec)
            openError_ = "the analytics file " + path_.string() +
                         " holds NUL bytes and cannot be moved aside (" + ec.message() +
                         "); no event is written to it";
        else
            engine::Log::Error("Analytics: " + path_.string() + " holds NUL bytes from byte " +
                               std::to_string(nul + 1) + "; it was moved aside as " + aside.string() +
                               " and a new file started");
        if (!openError_.empty()) engine::Log::Error("Analytics: " + openError_);
        return;
    }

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
        if (stored_.count(e.uuid) || !added.insert(e.uuid).second) continue;
        text += e.ToJson().dump() + "\n";
    }
    if (text.empty()) return Result::Stored();

    std::error_code ec;
    std::filesystem::create_directories(path_.parent_path(), ec);
    // Never through a link: one in its place could lead the appends, and the cut below, to a
    // file outside the data folder.
    const int fd =
        ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0)
        return Result::Failed(errno == ELOOP ? "cannot open " + path_.string() +
                                                   ": it is a link, which is not followed for writing"
                                             : Errno("cannot open", path_));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Result::Failed("cannot open " + path_.string() + ": it is not a regular file");
    }
    // Another game on the folder appends to the same file: the lock keeps a batch and its
    // cut-back from meeting the other's lines.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    const off_t start = ::lseek(fd, 0, SEEK_END);
    // One write for the batch: a kill leaves whole lines and at most one cut-off last line.
    std::size_t written = 0;
    std::string error;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error =
                n < 0 ? Errno("cannot write", path_) : "cannot write " + path_.string() + ": nothing written";
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (error.empty() && ::fsync(fd) != 0) error = Errno("cannot flush", path_);
    if (!error.empty()) {
        // Back to where the batch began: a part of it left behind would be sent again whole,
        // and its cut-off last line would join the next line.
        if (start < 0 || ::ftruncate(fd, start) != 0) {
            openError_ = "the analytics file " + path_.string() +
                         " holds part of a batch that could not be cut back; no event is written to it";
            error += "; " + openError_;
        }
        ::close(fd);
        return Result::Failed(error);
    }
    ::close(fd);
    stored_.insert(added.begin(), added.end());
    return Result::Stored();
}

}  // namespace tovira::services
