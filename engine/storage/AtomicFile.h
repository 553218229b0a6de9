#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace engine {

/// A file written whole or not at all: the text goes to a temporary file beside it, which
/// replaces the target only when every byte is written, so that a failed run never leaves
/// half a file over a good one. A device or pipe (/dev/stdout, /dev/full) is written directly.
/// Every write error (a full disk) is caught and reported by `Commit`.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    /// Starts the file; false with `error` set when even the temporary file cannot be made.
    bool Open(const std::filesystem::path& path, std::string& error);
    bool IsOpen() const { return file_ != nullptr; }
    /// Appends `text`; `flush` pushes it out at once (a trace that a crash must not lose).
    void Write(const std::string& text, bool flush = false);
    /// Finishes the file and puts it in place. False with `error` naming the path when any
    /// write failed; the target is then left as it was.
    bool Commit(std::string& error);
    /// Drops what was written; the target is left as it was.
    void Abandon();

    /// The temporary name beside `path` that the text goes to first.
    static std::filesystem::path TemporaryFor(const std::filesystem::path& path);
    /// Writes `text` to `path` in one go.
    static bool WriteWhole(const std::filesystem::path& path, const std::string& text, std::string& error);

private:
    std::FILE* file_ = nullptr;
    std::filesystem::path path_, temporary_;
    bool direct_ = false;
    int errorNumber_ = 0;
};

}  // namespace engine
