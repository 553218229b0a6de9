#include "app/tovira/Options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>

#include "engine/app/Application.h"

namespace tovira::app {
namespace {

// Limits of a headless run: past them no run is meant, and the frame count would overflow.
constexpr double MaxSeconds = 1e6;
// Limits --frames alone. The longest --seconds with the smallest --dt, 1e6 / 1e-4, comes to 1e10
// frames, which is more than this but fits a 64-bit long.
constexpr long MaxFrames = 100'000'000;

// A stream prints the short form, 0.001 or 1e+06, where std::to_string would give 0.001000 and
// 1000000.000000.
std::string Shown(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// A number within [lo, hi]; CLI11's own range check lets nan through and prints its limits
// with all their digits.
CLI::Validator FiniteRange(double lo, double hi) {
    return CLI::Validator(
        [lo, hi](std::string& text) -> std::string {
            double v = 0.0;
            std::size_t used = 0;
            try {
                // The count of characters read is needed because stod accepts a number followed by
                // other text: "5s" gives 5 with one character used, and the comparison below
                // refuses it.
                v = std::stod(text, &used);
            } catch (const std::exception&) {
                // Text that is no number and a number too large for a double both end up here, and
                // share the message for unusable text.
                used = 0;
            }
            if (used == 0 || used != text.size()) return "'" + text + "' is not a number";
            // Written as a negated "inside" test on purpose: comparisons with nan are false, so
            // nan is refused here, while "v < lo || v > hi" would let it pass.
            if (!(v >= lo && v <= hi))
                return text + " is out of range; use " + Shown(lo) + " to " + Shown(hi);
            return {};
        },
        "NUMBER in " + Shown(lo) + " … " + Shown(hi));
}

// What the command line gave before it is checked and copied into the options; the counts
// tell an option given from one left at its default.
struct Given {
    std::string server, dataDir, language, input, summary, trace, screenshot, record, replay;
    std::string renderScale = "auto";
    double seconds = 0;
    long frames = 0;
    int seed = 0;
    double startDistance = 0;
    CLI::Option* secondsOpt = nullptr;
    CLI::Option* framesOpt = nullptr;
    CLI::Option* seedOpt = nullptr;
    CLI::Option* startOpt = nullptr;
    CLI::Option* sceneOpt = nullptr;
    CLI::Option* dataDirOpt = nullptr;
};

// "ja", "pt-BR", "zh_TW", "fr_CA.UTF-8": two or three letters, then a region and an encoding.
bool IsLanguageCode(const std::string& code) {
    const std::string base = code.substr(0, code.find_first_of(".@"));
    const std::size_t split = base.find_first_of("_-");
    const std::string lang = base.substr(0, split);
    const std::string region = split == std::string::npos ? "" : base.substr(split + 1);
    auto all = [](const std::string& s, auto is) {
        return std::all_of(s.begin(), s.end(), [&](unsigned char c) { return is(c) != 0; });
    };
    return (lang.size() == 2 || lang.size() == 3) && all(lang, ::isalpha) &&
           (split == std::string::npos ||
            (region.size() >= 2 && region.size() <= 8 && all(region, ::isalnum)));
}

// Why `dir` cannot name a data folder, or "": the system would refuse every file in it.
std::string RefuseDataDir(const std::string& dir) {
    if (dir.empty()) return "an empty name is no folder; leave the option out for the default folder";
    if (dir.size() >= PATH_MAX) return "the name is longer than the system allows";
    for (const auto& part : std::filesystem::path(dir))
        if (part.native().size() > NAME_MAX)
            return "the part \"" + part.native().substr(0, 24) + "…\" is longer than " +
                   std::to_string(NAME_MAX) + " bytes, more than the system allows in one name";
    return "";
}

// Where the run goes: the services, the saved data, the language, the headless clock and what
// it reads and writes.
void AddRunOptions(CLI::App& cli, Options& o, Given& g) {
    cli.add_option(
           "--server", g.server,
           "Address of a tovira-server (http://host:port) for sign-in, documents and the shared ranking, "
           "instead of the local cloud")
        ->envname("TOVIRA_SERVER");
    g.dataDirOpt =
        cli.add_option("--data-dir", g.dataDir, "Folder of the saved data (default $XDG_DATA_HOME/tovira)");
    cli.add_option("--language", g.language, "Language of the texts instead of the system's: ja, en, …");
    cli.add_flag("--headless", o.headless, "Run without a window or sound, on a fixed time step");
    g.secondsOpt = cli.add_option("--seconds", g.seconds, "Stop after this many seconds of game time")
                       ->check(FiniteRange(1e-3, MaxSeconds));
    g.framesOpt =
        cli.add_option("--frames", g.frames,
                       "Stop after this many frames; with --screenshot, the frames to render (default 60)")
            ->check(CLI::Range(1L, MaxFrames));
    cli.add_flag("--real-time", o.realTime,
                 "Headless: run at the wall clock's pace instead of as fast as it can (a play sent to a "
                 "server that checks its time)");
    cli.add_option("--dt", o.dt, "Headless: seconds per frame")
        ->check(FiniteRange(1e-4, 1.0))
        ->capture_default_str();
    cli.add_option("--input", g.input,
                   "Headless or --screenshot: a script of timed pointer and key events (see README)")
        ->check(CLI::ExistingFile);
    cli.add_option("--summary-json", g.summary, "Write a JSON summary of the run to this file");
    cli.add_option("--trace", g.trace, "Write one JSON line per game event to this file");
    cli.add_option("--record", g.record,
                   "Write the record of the run's last play to this file when the run ends (see README)");
    cli.add_option("--replay", g.replay,
                   "Play this play record again: headless, to its summary and trace; in a window, to "
                   "watch (P pause, 1 2 4 speed, Escape leaves)");
    cli.add_option("--screenshot", g.screenshot,
                   "Render frames in a window and write the last one to this PNG");
    cli.add_flag("--fullscreen", o.fullscreen, "Open the window full screen (F11 switches)");
    cli.add_option("--render-scale", g.renderScale,
                   "Draw the 3-D world at this part of the resolution, 0.25 to 1, or auto (window: "
                   "lowered while frames miss 8 ms; screenshot: 1)")
        ->capture_default_str();
    cli.add_flag("--verbose", o.verbose, "Print every log line, not only warnings and errors");
}

// Who plays and what is shown: the bot, the ads, the debug aids and where a run starts.
void AddPlayOptions(CLI::App& cli, Options& o, Given& g) {
    cli.add_flag("--bot", o.bot, "A bot plays, looking ahead lane by lane");
    cli.add_flag("--keep-playing", o.keepPlaying, "Headless: start a new play after each wreck");
    cli.add_flag("--bot-shop", o.botShop,
                 "Headless, with --bot: buy the next ship when affordable, and items once all are owned");
    cli.add_flag("--bot-decline", o.botDecline, "With --bot: decline the continue and coin-doubling offers");
    cli.add_flag("--bot-pause", o.botPause, "With --bot: pause once in the first play, then resume");
    cli.add_option(
           "--ads", o.ads,
           "House ads: house (load and show), fail (every load fails), slow (loads outlast the limits)")
        ->transform(CLI::CheckedTransformer(std::map<std::string, AdsMode>{
            {"house", AdsMode::House}, {"fail", AdsMode::Fail}, {"slow", AdsMode::Slow}}))
        ->default_str("house");
    cli.add_flag("--no-reminders", o.noReminders, "Schedule no reminders when a play starts");
    cli.add_flag("--debug", o.debug, "Show the debug button on the title screen (also Ctrl+Shift+D there)");
    cli.add_flag("--print-ranking", o.printRanking,
                 "Print the score ranking, one entry a line: place, name, score, bosses (tab-separated)");
    g.seedOpt = cli.add_option(
        "--seed", g.seed,
        "Seed of the course generator and of the game's own random numbers, so that a headless run "
        "can be replayed (default: a kept ticket's seed; without one, course seed 1 and game numbers "
        "from the clock)");
    g.startOpt = cli.add_option("--start-distance", g.startDistance,
                                "Start a play as if this many units had been travelled: the course, stage "
                                "and world of that distance (a debug aid)")
                     ->check(CLI::Range(0.0, MaxStartDistance));
    g.sceneOpt =
        cli.add_option("--scene", o.scene,
                       "What to show: start (the game from its start-up screen), play (straight into a "
                       "play), or the renderer's test scene")
            ->transform(CLI::CheckedTransformer(std::map<std::string, SceneChoice>{
                {"start", SceneChoice::Start}, {"play", SceneChoice::Play}, {"test", SceneChoice::Test}}))
            ->default_str("start");
}

// The checks that need more than one option or more than CLI11 knows, then the copy into the
// options. Returns 2 for a refused command line.
std::optional<int> Apply(const Given& g, Options& o) {
    if (g.secondsOpt->count() && g.framesOpt->count() && o.headless) {
        std::cerr << "--seconds and --frames cannot be used together; choose one\n";
        return 2;
    }
    if (o.realTime && !o.headless) {
        std::cerr << "--real-time paces a headless run; a window always runs at the wall clock\n";
        return 2;
    }
    if (g.seedOpt->count()) o.seed = g.seed;
    if (g.renderScale != "auto") {
        char* end = nullptr;
        const float scale = std::strtof(g.renderScale.c_str(), &end);
        if (end == g.renderScale.c_str() || *end != '\0' || !std::isfinite(scale) || scale < 0.25f ||
            scale > 1.0f) {
            std::cerr << "--render-scale " << g.renderScale << ": give a number from 0.25 to 1, or auto\n";
            return 2;
        }
        o.renderScale = scale;
    }
    if (g.startOpt->count()) {
        if (!std::isfinite(g.startDistance)) {
            std::cerr << "--start-distance " << g.startDistance << ": not a number of units; give 0 to "
                      << MaxStartDistance << "\n";
            return 2;
        }
        // A start along the course is a play's: go straight into one. The title's plays start
        // at the harbour, so a distance with another scene would be silently lost.
        if (g.sceneOpt->count() && o.scene != SceneChoice::Play) {
            std::cerr << "--start-distance starts a play: use it without --scene, or with --scene play\n";
            return 2;
        }
        o.startDistance = static_cast<float>(g.startDistance);
        o.scene = SceneChoice::Play;
    }
    if (g.dataDirOpt->count()) {
        if (const std::string why = RefuseDataDir(g.dataDir); !why.empty()) {
            std::cerr << "--data-dir " << g.dataDir.substr(0, 80) << (g.dataDir.size() > 80 ? "…" : "")
                      << ": " << why << "\n";
            return 2;
        }
        o.dataDir = g.dataDir;
    }
    if (!g.server.empty()) {
        if (!g.server.starts_with("http://") && !g.server.starts_with("https://")) {
            std::cerr << "--server " << g.server << ": not an http:// or https:// address\n";
            return 2;
        }
        o.server = g.server;
    }
    if (!g.language.empty()) {
        // A code of a language without texts shows English, as the system's would; only what
        // is no language code at all is refused.
        if (!IsLanguageCode(g.language)) {
            std::cerr << "--language " << g.language.substr(0, 40)
                      << ": not a language code; use one such as ja, en or zh_TW\n";
            return 2;
        }
        const auto lang = engine::LanguageFromLocale(g.language);
        o.language = lang == engine::SystemLanguage::Unknown ? engine::SystemLanguage::English : lang;
    }
    if (g.secondsOpt->count()) o.seconds = g.seconds;
    if (g.framesOpt->count()) o.frames = g.frames;
    if (!g.input.empty()) o.inputScript = g.input;
    if (!g.summary.empty()) o.summaryJson = g.summary;
    if (!g.trace.empty()) o.trace = g.trace;
    if (!g.screenshot.empty()) o.screenshot = g.screenshot;
    if (!g.record.empty()) o.record = g.record;
    if (!g.replay.empty()) {
        // A record says how its play starts and what the player did; nothing else may.
        for (const auto& [given, name] : {std::pair{o.bot, "--bot"},
                                          {g.seedOpt->count() > 0, "--seed"},
                                          {g.startOpt->count() > 0, "--start-distance"},
                                          {!g.input.empty(), "--input"},
                                          {o.keepPlaying, "--keep-playing"}})
            if (given) {
                std::cerr << "--replay and " << name
                          << " cannot be used together: the record says how its play goes\n";
                return 2;
            }
        if (g.sceneOpt->count() && o.scene != SceneChoice::Play) {
            std::cerr << "--replay plays a play; --scene "
                      << (o.scene == SceneChoice::Test ? "test" : "start") << " cannot be used with it\n";
            return 2;
        }
        o.replay = g.replay;
        o.scene = SceneChoice::Play;
    }
    return std::nullopt;
}

}  // namespace

// Returns nothing when the game should go on, 0 after help or version, and 2 for a refused command
// line.
std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"Tovira: sail the three lanes, break the rocks, sink the bosses."};
    cli.set_version_flag("--version", engine::Application::Version());
    Given given;
    AddRunOptions(cli, o, given);
    AddPlayOptions(cli, o, given);
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version end well; every refused command line ends with 2, as in Apply.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    // Runs after parsing because the option counts and the environment value are known only then.
    return Apply(given, o);
}

}  // namespace tovira::app
