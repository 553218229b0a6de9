#pragma once

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

namespace tovira::server {

/// One JSON object per line for each answered request: time, client address, method, route
/// pattern, status, milliseconds and the user when signed in. Never headers, bodies or tokens.
class AccessLog {
public:
    /// Writes nothing at all (for tests).
    AccessLog() = default;
    /// "-" for the standard error, otherwise a file appended to; "off" writes no access lines
    /// but still the server's own notes, on the standard error. Throws when it cannot be opened.
    explicit AccessLog(const std::string& where);
    ~AccessLog();
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    bool IsOn() const { return access_ != nullptr; }
    void Write(const std::string& client, const std::string& method, const std::string& route, int status,
               double milliseconds, const std::string& userId);
    /// A line of the server's own (start, stop, store failures), as {"level", "message"}.
    void Note(const std::string& level, const std::string& message);
    /// Opens the file again by its name, after a rotation moved the old one away. False (and
    /// the old file kept) when it cannot be opened.
    bool Reopen();

private:
    void Put(bool access, const std::string& text);

    std::mutex mutex_;
    FILE* access_ = nullptr;
    FILE* notes_ = nullptr;
    std::string path_;  // of the file owned, or empty
};

}  // namespace tovira::server
