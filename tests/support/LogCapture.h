#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/Log.h"

namespace tovira::testing {

/// Keeps the log's messages of the given kinds while it lives, in order. By default only
/// errors, with the console quiet so that expected failures do not clutter the test output.
class LogCapture {
public:
    enum class Console { Quiet, AsIs };

    explicit LogCapture(std::initializer_list<engine::LogType> kinds = {engine::LogType::Error},
                        Console console = Console::Quiet)
        : kinds_(kinds), quiet_(console == Console::Quiet) {
        if (quiet_) engine::Log::SetConsoleEnabled(false);
        id_ = engine::Log::Subscribe([this](std::string_view m, std::string_view, engine::LogType t) {
            if (std::find(kinds_.begin(), kinds_.end(), t) != kinds_.end()) messages.emplace_back(m);
        });
    }
    ~LogCapture() {
        engine::Log::Unsubscribe(id_);
        if (quiet_) engine::Log::SetConsoleEnabled(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> messages;

private:
    std::vector<engine::LogType> kinds_;
    bool quiet_;
    int id_ = 0;
};

}  // namespace tovira::testing
