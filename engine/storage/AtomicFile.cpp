/*
 * Writes a file by way of a temporary neighbour and swaps it in with a rename. The order is Open,
 * any number of Write calls, then Commit or Abandon; the open handle marks a write in progress.
 * The first error number is remembered, stops later writes and decides whether Commit renames or
 * removes the temporary file.
 */
#include "engine/storage/AtomicFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

AtomicFile::~AtomicFile() { Abandon(); }

// Staying in the target's folder keeps the rename within one file system. The process id separates
// programs saving the same file.
std::filesystem::path AtomicFile::TemporaryFor(const std::filesystem::path& path) {
    return path.string() + ".partial-" + std::to_string(::getpid());
}

bool AtomicFile::Open(const std::filesystem::path& path, std::string& error) {
    // Reusing the object drops an uncommitted file first.
    Abandon();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    // Only a regular file (or none yet) can be replaced by renaming; anything else is written
    // as it is.
    direct_ = std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
    if (std::filesystem::is_directory(status)) {
        error = path.string() + " is a folder, not a file";
        return false;
    }
    path_ = path;
    temporary_ = direct_ ? path : TemporaryFor(path);
    errorNumber_ = 0;
    file_ = std::fopen(temporary_.c_str(), "w");
    if (!file_) {
        error = path.string() + " cannot be written: " + std::strerror(errno);
        return false;
    }
    return true;
}

void AtomicFile::Write(const std::string& text, bool flush) {
    if (!file_ || errorNumber_) return;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || (flush && std::fflush(file_) != 0))
        errorNumber_ = errno ? errno : EIO;
}

bool AtomicFile::Commit(std::string& error) {
    if (!file_) {
        error = path_.string() + " was never opened";
        return false;
    }
    if (!errorNumber_ && std::fflush(file_) != 0) errorNumber_ = errno ? errno : EIO;
    // fsync reaches only what fflush has handed to the kernel, so it comes second. Pipes and
    // terminals do not support it.
    if (!errorNumber_ && !direct_ && ::fsync(::fileno(file_)) != 0) errorNumber_ = errno;
    // Closed even after an error, so the handle is released on every path.
    if (std::fclose(file_) != 0 && !errorNumber_) errorNumber_ = errno ? errno : EIO;
    file_ = nullptr;
    if (!errorNumber_ && !direct_) {
        std::error_code ec;
        std::filesystem::rename(temporary_, path_, ec);
        if (ec) errorNumber_ = ec.value();
    }
    if (errorNumber_) {
        error = path_.string() + " could not be written: " + std::strerror(errorNumber_);
        if (!direct_) std::remove(temporary_.c_str());
        return false;
    }
    return true;
}

void AtomicFile::Abandon() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    if (!direct_) std::remove(temporary_.c_str());
}

bool AtomicFile::WriteWhole(const std::filesystem::path& path, const std::string& text, std::string& error) {
    AtomicFile file;
    if (!file.Open(path, error)) return false;
    file.Write(text);
    return file.Commit(error);
}

}  // namespace engine
