#pragma once

#include <optional>
#include <string>

#include "engine/app/SystemLanguage.h"
#include "game/play/PlayRecord.h"

namespace tovira::app {

/// What a run shows (`--scene`): the whole game from the start-up screen, straight into a
/// play (for benchmarks), or the renderer's test scene.
enum class SceneChoice { Start, Play, Test };
/// How the house ads behave (`--ads`): they load and show, every load fails, or loads outlast
/// the time limits.
enum class AdsMode { House, Fail, Slow };

/// The command line of `tovira`.
struct Options {
    std::optional<std::string> dataDir;
    /// The tovira-server that every online service uses instead of the embedded local cloud.
    std::optional<std::string> server;
    std::optional<engine::SystemLanguage> language;
    bool headless = false;
    std::optional<double> seconds;
    std::optional<long> frames;
    double dt = 1.0 / 60.0;
    /// Headless: each frame waits for the wall clock to reach its time.
    bool realTime = false;
    std::optional<std::string> inputScript;
    std::optional<std::string> summaryJson;
    std::optional<std::string> trace;
    std::optional<std::string> screenshot;
    /// Write the record of the run's last play (the play so far, when the run ends in one).
    std::optional<std::string> record;
    /// Play this record again instead of a new play.
    std::optional<std::string> replay;
    /// The record `replay` names, read and checked before the run starts.
    std::optional<PlayRecord> replayRecord;
    /// The window fills the screen from the start.
    bool fullscreen = false;
    /// The part of the resolution the 3-D world is drawn at; nothing for automatic (window)
    /// or full (screenshot).
    std::optional<float> renderScale;
    bool verbose = false;
    /// A bot plays (headless).
    bool bot = false;
    /// Start a new play after each wreck instead of ending the run (headless; the window
    /// always does).
    bool keepPlaying = false;
    /// With `bot`: buy the next ship and items when the coins allow.
    bool botShop = false;
    /// Show the title's debug button.
    bool debug = false;
    /// Schedule no reminders in this run.
    bool noReminders = false;
    std::optional<int> seed;
    /// Start a play as if this many units had been travelled (a debug aid).
    std::optional<float> startDistance;
    /// Print the ranking of the configured source and stop.
    bool printRanking = false;
    AdsMode ads = AdsMode::House;
    /// With --bot: decline the continue and doubling offers instead of taking them.
    bool botDecline = false;
    /// With --bot: pause once in the first play and resume.
    bool botPause = false;
    SceneChoice scene = SceneChoice::Start;
    /// Set when the tables cannot make a playable course: the window shows only this.
    std::optional<std::string> startProblem;
};

/// The farthest `--start-distance`: far beyond any play, short of where float positions
/// lose the precision a lane needs.
inline constexpr double MaxStartDistance = 100000.0;

/// Parses the command line. Returns the exit code to leave with when the program should stop
/// here (help, version, a bad option), or nothing to go on.
std::optional<int> ParseOptions(int argc, char** argv, Options& options);

}  // namespace tovira::app
