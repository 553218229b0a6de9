/*
 * Writes requests and notes as JSON, one object to a line, to a file, to standard error or, for
 * requests, nowhere. Both kinds end in Put, which holds the mutex that Reopen takes to swap the
 * file. A non-empty path_ means this object opened the file itself, and the destructor and Reopen
 * act only then.
 */
#include "server/AccessLog.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <fmt/chrono.h>
#include <fmt/format.h>

namespace tovira::server {

namespace {

// Seconds and fraction come from the same instant. The fraction is padded to six digits, so 42
// microseconds read .000042.
std::string NowText() {
    auto now = std::chrono::system_clock::now();
    auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
    return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:06}Z", fmt::gmtime(std::chrono::system_clock::to_time_t(now)),
                       micros);
}

// The indent of -1 keeps the object on one line. The library's default would throw on invalid
// UTF-8.
std::string Dump(const nlohmann::json& json) {
    // A client's bytes may reach a line (a method name); they are replaced, never trusted.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

AccessLog::AccessLog(const std::string& where) {
    // "off" drops only the request lines; notes still go to standard error.
    if (where == "-" || where == "off") {
        access_ = where == "-" ? stderr : nullptr;
        notes_ = stderr;
        return;
    }
    access_ = std::fopen(where.c_str(), "a");
    if (!access_) {
        throw std::runtime_error(
            fmt::format("cannot open the access log {}: {}", where, std::strerror(errno)));
    }
    notes_ = access_;
    path_ = where;
}

AccessLog::~AccessLog() {
    if (!path_.empty()) {
        std::fclose(access_);
    }
}

bool AccessLog::Reopen() {
    if (path_.empty()) {
        return true;
    }
    // Opened before the old file is closed, so a failure leaves the log writing where it did.
    FILE* fresh = std::fopen(path_.c_str(), "a");
    if (!fresh) {
        return false;
    }
    std::lock_guard guard(mutex_);
    std::fclose(access_);
    // Both change together, since they share the handle just closed.
    access_ = notes_ = fresh;
    return true;
}

void AccessLog::Put(bool access, const std::string& text) {
    std::lock_guard guard(mutex_);
    // Read under the lock: a reopen may have replaced the file.
    FILE* target = access ? access_ : notes_;
    if (!target) return;
    // The whole line goes out under the lock, so lines from different threads do not mix.
    std::fwrite(text.data(), 1, text.size(), target);
    std::fflush(target);
}

void AccessLog::Write(const std::string& client, const std::string& method, const std::string& route,
                      int status, double milliseconds, const std::string& userId) {
    if (!access_) {
        return;
    }
    // The method is cut to 16 bytes; a character split by the cut is replaced in Dump. Times keep
    // three decimals: 12.34567 becomes 12.346.
    nlohmann::json line = {
        {"time", NowText()}, {"client", client}, {"method", method.substr(0, 16)},
        {"route", route},    {"status", status}, {"ms", std::round(milliseconds * 1000) / 1000}};
    if (!userId.empty()) {
        line["user"] = userId;
    }
    Put(true, Dump(line) + "\n");
}

void AccessLog::Note(const std::string& level, const std::string& message) {
    if (!notes_) {
        return;
    }
    Put(false, Dump({{"time", NowText()}, {"level", level}, {"message", message}}) + "\n");
}

}  // namespace tovira::server
