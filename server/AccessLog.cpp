/*
 * Writes log lines as JSON objects to the standard error or to a file opened for appending. A log
 * built without a target has no stream, and both writers then return at once. Each line is
 * complete before the lock is taken; the lock covers only the write and the flush.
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

std::string NowText() {
    auto now = std::chrono::system_clock::now();
    // The part below one second, padded to six digits: 42 microseconds print as ".000042".
    auto micros =
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
    return fmt::format("{:%Y-%m-%dT%H:%M:%S}.{:06}Z", fmt::gmtime(std::chrono::system_clock::to_time_t(now)),
                       micros);
}

std::string Dump(const nlohmann::json& json) {
    // A client's bytes may reach a line (a method name); they are replaced, never trusted.
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

AccessLog::AccessLog(const std::string& where) {
    if (where == "-") {
        out_ = stderr;
        return;
    }
    out_ = std::fopen(where.c_str(), "a");
    if (!out_) {
        throw std::runtime_error(
            fmt::format("cannot open the access log {}: {}", where, std::strerror(errno)));
    }
    owned_ = true;
}

AccessLog::~AccessLog() {
    // The standard error belongs to the process and is left open.
    if (owned_) {
        std::fclose(out_);
    }
}

void AccessLog::Write(const std::string& client, const std::string& method, const std::string& route,
                      int status, double milliseconds, const std::string& userId) {
    if (!out_) {
        return;
    }
    // The client chooses the method, so it is cut to 16 bytes; the time keeps three decimals,
    // 1.23456 becoming 1.235.
    nlohmann::json line = {
        {"time", NowText()}, {"client", client}, {"method", method.substr(0, 16)},
        {"route", route},    {"status", status}, {"ms", std::round(milliseconds * 1000) / 1000}};
    if (!userId.empty()) {
        line["user"] = userId;
    }
    auto text = Dump(line) + "\n";
    // Threads share the stream; without the lock their lines and flushes could interleave.
    std::lock_guard guard(mutex_);
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

void AccessLog::Note(const std::string& level, const std::string& message) {
    if (!out_) {
        return;
    }
    auto text = Dump({{"time", NowText()}, {"level", level}, {"message", message}}) + "\n";
    std::lock_guard guard(mutex_);
    std::fwrite(text.data(), 1, text.size(), out_);
    std::fflush(out_);
}

}  // namespace tovira::server
