/*
 * Sends each message along two paths. The console path runs at once on the calling thread,
 * filtered by level and with its mark-up converted. The subscriber path gets the raw message
 * whatever the console settings, directly on the main thread or through Application::Dispatch from
 * another, so it may arrive in a later frame.
 */
#include "engine/app/Log.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <thread>

#include "engine/app/Application.h"
#include "engine/app/ConsoleText.h"

namespace engine {
namespace {

struct LogState {
    // Held while a line is converted and printed; it does not guard the subscriber map.
    std::mutex consoleMutex;
    std::map<int, Log::Subscriber> subscribers;
    int nextId = 1;
    LogType consoleLevel = LogType::Warning;
    bool consoleEnabled = true;
};

LogState& State() {
    static LogState state;
    return state;
}

// The enum's order is not one of severity, so levels are compared through this. Error, Assert and
// Exception share rank 2.
int Rank(LogType t) {
    switch (t) {
        case LogType::Log:
            return 0;
        case LogType::Warning:
            return 1;
        default:
            return 2;
    }
}

void Deliver(LogType type, const std::string& message, const std::string& stack) {
    // Copy first: a subscriber may subscribe or unsubscribe while it runs.
    auto subscribers = State().subscribers;
    // Runs in order of id. The lookup skips a subscriber removed by an earlier one during this
    // message; one added meanwhile first hears the next.
    for (auto& [id, fn] : subscribers) {
        if (State().subscribers.count(id)) fn(message, stack, type);
    }
}

}  // namespace

const char* Log::TypeName(LogType type) {
    switch (type) {
        case LogType::Error:
            return "error";
        case LogType::Assert:
            return "assert";
        case LogType::Warning:
            return "warning";
        case LogType::Log:
            return "log";
        case LogType::Exception:
            return "exception";
    }
    return "log";
}

void Log::Write(LogType type, std::string_view message, std::string_view stackTrace) {
    LogState& s = State();
    if (s.consoleEnabled && Rank(type) >= Rank(s.consoleLevel)) {
        std::lock_guard lock(s.consoleMutex);
        const std::string text = ConsoleText(message, StandardErrorColour());
        std::fprintf(stderr, "[%s] %s\n", TypeName(type), text.c_str());
    }
    // Owned copies, because the caller's views may be gone when the dispatched work runs.
    std::string msg(message), stack(stackTrace);
    if (Application::IsMainThread()) {
        Deliver(type, msg, stack);
    } else {
        Application::Dispatch([type, msg, stack] { Deliver(type, msg, stack); });
    }
}

int Log::Subscribe(Subscriber subscriber) {
    LogState& s = State();
    int id = s.nextId++;
    s.subscribers.emplace(id, std::move(subscriber));
    return id;
}

void Log::Unsubscribe(int id) { State().subscribers.erase(id); }

void Log::SetConsoleLevel(LogType level) { State().consoleLevel = level; }
void Log::SetConsoleEnabled(bool enabled) { State().consoleEnabled = enabled; }

}  // namespace engine
