#pragma once

// The start of a fuzzing process, once: the log kept off the console (a refused input is the
// expected case, and its line would drown the fuzzer's own) and this thread the main one, as
// the game's start makes it.

#include "engine/app/Application.h"
#include "engine/app/Log.h"

namespace tovira::fuzz {

inline void StartQuietly() {
    static const bool started = [] {
        engine::Log::SetConsoleEnabled(false);
        engine::Application::BindMainThread();
        return true;
    }();
    (void)started;
}

}  // namespace tovira::fuzz
