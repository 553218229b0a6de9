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
    /// Off: writes nothing.
    AccessLog() = default;
    /// "-" for the standard error, otherwise a file appended to. Throws when it cannot be opened.
    explicit AccessLog(const std::string& where);
    ~AccessLog();
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    bool IsOn() const { return out_ != nullptr; }
    void Write(const std::string& client, const std::string& method, const std::string& route, int status,
               double milliseconds, const std::string& userId);
    /// A line of the server's own (start, stop, store failures), as {"level", "message"}.
    void Note(const std::string& level, const std::string& message);

private:
    std::mutex mutex_;
    FILE* out_ = nullptr;
    bool owned_ = false;
};

}  // namespace tovira::server
