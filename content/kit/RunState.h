#pragma once

#include <cstdint>
#include <optional>

namespace tovira::content {

/// What a run of the game chooses before its scene is built (the program's options).
struct RunSettings {
    /// Seeds the course and everything random, so that a run can be replayed; unseeded runs
    /// read the clock.
    std::optional<std::int32_t> seed;
    /// The title keeps its debug button shown.
    bool debugButton = false;
    /// Reminders are off for this run only.
    bool noReminders = false;
};

/// Puts everything the game keeps outside its scene back as a fresh program has it, then
/// applies `settings`: the tables and numbers of the current play, the online managers' state,
/// the open dialogs, the one-time warnings. The one place that knows them all: every run
/// (the program's sessions) and every test starts here. Made content (meshes, templates,
/// tables read once) stays cached: nothing changes it after it is made.
void ResetRunState(const RunSettings& settings = {});

}  // namespace tovira::content
