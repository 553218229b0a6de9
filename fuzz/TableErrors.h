#pragma once

// What every table target checks of a refusal: one error, on one line, of a readable length.

#include <string>
#include <string_view>

#include "engine/app/Log.h"

namespace tovira::fuzz {

/// Counts the errors logged while it lives and traps when a refusal broke the rule.
class TableErrors {
public:
    TableErrors() {
        id_ =
            engine::Log::Subscribe([this](std::string_view message, std::string_view, engine::LogType type) {
                if (type != engine::LogType::Error) return;
                ++count_;
                if (message.size() > 600 || message.find('\n') != std::string_view::npos) __builtin_trap();
            });
    }
    ~TableErrors() { engine::Log::Unsubscribe(id_); }
    TableErrors(const TableErrors&) = delete;
    TableErrors& operator=(const TableErrors&) = delete;

    /// A refused table said why exactly once; an accepted one said nothing.
    void Check(bool refused) const {
        if (refused ? count_ != 1 : count_ != 0) __builtin_trap();
    }

private:
    int id_ = 0;
    int count_ = 0;
};

}  // namespace tovira::fuzz
