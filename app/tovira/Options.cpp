#include "app/tovira/Options.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "engine/app/Application.h"

namespace tovira::app {
namespace {

// Limits of a headless run: past them no run is meant, and the frame count would overflow.
constexpr double MaxSeconds = 1e6;
constexpr long MaxFrames = 100'000'000;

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
                v = std::stod(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used == 0 || used != text.size()) return "'" + text + "' is not a number";
            if (!(v >= lo && v <= hi))
                return text + " is out of range; use " + Shown(lo) + " to " + Shown(hi);
            return {};
        },
        "NUMBER in " + Shown(lo) + " … " + Shown(hi));
}

}  // namespace

std::optional<int> ParseOptions(int argc, char** argv, Options& o) {
    CLI::App cli{"Tovira: sail the three lanes, break the rocks, sink the bosses."};
    cli.set_version_flag("--version", engine::Application::Version());

    std::string server;
    cli.add_option(
           "--server", server,
           "Address of a tovira-server (http://host:port) for sign-in, documents and the shared ranking, "
           "instead of the local cloud")
        ->envname("TOVIRA_SERVER");
    std::string dataDir, language, input, summary, trace, screenshot;
    double seconds = 0;
    long frames = 0;
    cli.add_option("--data-dir", dataDir, "Folder of the saved data (default $XDG_DATA_HOME/tovira)");
    cli.add_option("--language", language, "Language of the texts instead of the system's: ja, en, …");
    cli.add_flag("--headless", o.headless, "Run without a window or sound, on a fixed time step");
    auto* secondsOpt = cli.add_option("--seconds", seconds, "Headless: stop after this many seconds")
                           ->check(FiniteRange(1e-3, MaxSeconds));
    auto* framesOpt =
        cli.add_option("--frames", frames,
                       "Stop after this many frames; with --screenshot, the frames to render (default 60)")
            ->check(CLI::Range(1L, MaxFrames));
    cli.add_option("--dt", o.dt, "Headless: seconds per frame")
        ->check(FiniteRange(1e-4, 1.0))
        ->capture_default_str();
    cli.add_option("--input", input,
                   "Headless or --screenshot: a script of timed pointer and key events (see README)")
        ->check(CLI::ExistingFile);
    cli.add_option("--summary-json", summary, "Write a JSON summary of the run to this file");
    cli.add_option("--trace", trace, "Write one JSON line per game event to this file");
    cli.add_option("--screenshot", screenshot,
                   "Render frames in a window and write the last one to this PNG");
    cli.add_flag("--fullscreen", o.fullscreen, "Open the window full screen (F11 switches)");
    std::string renderScale = "auto";
    cli.add_option("--render-scale", renderScale,
                   "Draw the 3-D world at this part of the resolution, 0.25 to 1, or auto (window: "
                   "lowered while frames miss 8 ms; screenshot: 1)")
        ->capture_default_str();
    cli.add_flag("--verbose", o.verbose, "Print every log line, not only warnings and errors");
    cli.add_flag("--bot", o.bot, "A bot plays, looking ahead lane by lane");
    cli.add_flag("--keep-playing", o.keepPlaying, "Headless: start a new play after each wreck");
    cli.add_flag("--bot-shop", o.botShop,
                 "Headless, with --bot: buy the next ship when affordable, and items once all are owned");
    cli.add_flag("--bot-decline", o.botDecline, "With --bot: decline the continue and coin-doubling offers");
    cli.add_flag("--bot-pause", o.botPause, "With --bot: pause once in the first play, then resume");
    cli.add_option(
           "--ads", o.ads,
           "House ads: house (load and show), fail (every load fails), slow (loads outlast the limits)")
        ->check(CLI::IsMember({"house", "fail", "slow"}))
        ->capture_default_str();
    cli.add_flag("--no-reminders", o.noReminders, "Schedule no reminders when a play starts");
    cli.add_flag("--debug", o.debug, "Show the debug button on the title screen (also Ctrl+Shift+D there)");
    cli.add_flag("--print-ranking", o.printRanking,
                 "Print the score ranking, one entry a line: place, name, score, bosses (tab-separated)");
    int seed = 0;
    auto* seedOpt = cli.add_option(
        "--seed", seed,
        "Seed of the course generator and of the game's own random numbers, so that a headless run "
        "can be replayed (default: course seed 1, game numbers from the clock)");
    double startDistance = 0;
    auto* startOpt =
        cli.add_option("--start-distance", startDistance,
                       "Start a play as if this many units had been travelled: the course, stage "
                       "and world of that distance (a debug aid)")
            ->check(CLI::Range(0.0, MaxStartDistance));
    auto* sceneOpt =
        cli.add_option(
               "--scene", o.scene,
               "What to show: start (the game from its start-up screen), play (straight into a play), "
               "or the renderer's test scene")
            ->check(CLI::IsMember({"start", "play", "test"}))
            ->capture_default_str();

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and version end well; every refused command line ends with 2, as below.
        return cli.exit(e) == 0 ? 0 : 2;
    }
    if (secondsOpt->count() && framesOpt->count() && o.headless) {
        std::cerr << "--seconds and --frames cannot be used together; choose one\n";
        return 2;
    }
    if (seedOpt->count()) o.seed = seed;
    if (renderScale != "auto") {
        char* end = nullptr;
        const float scale = std::strtof(renderScale.c_str(), &end);
        if (end == renderScale.c_str() || *end != '\0' || !std::isfinite(scale) || scale < 0.25f ||
            scale > 1.0f) {
            std::cerr << "--render-scale " << renderScale << ": give a number from 0.25 to 1, or auto\n";
            return 2;
        }
        o.renderScale = scale;
    }
    if (startOpt->count()) {
        if (!std::isfinite(startDistance)) {
            std::cerr << "--start-distance " << startDistance << ": not a number of units; give 0 to "
                      << MaxStartDistance << "\n";
            return 2;
        }
        o.startDistance = static_cast<float>(startDistance);
        // A start along the course is a play's: go straight into one unless told otherwise.
        if (!sceneOpt->count()) o.scene = "play";
    }
    if (!dataDir.empty()) o.dataDir = dataDir;
    if (!server.empty()) {
        if (!server.starts_with("http://") && !server.starts_with("https://")) {
            std::cerr << "--server " << server << ": not an http:// or https:// address\n";
            return 2;
        }
        o.server = server;
    }
    if (!language.empty()) {
        auto lang = engine::LanguageFromLocale(language);
        if (lang == engine::SystemLanguage::Unknown) {
            std::cerr << "--language " << language << ": unknown language; use a code such as ja or en\n";
            return 2;
        }
        o.language = lang;
    }
    if (secondsOpt->count()) o.seconds = seconds;
    if (framesOpt->count()) o.frames = frames;
    if (!input.empty()) o.inputScript = input;
    if (!summary.empty()) o.summaryJson = summary;
    if (!trace.empty()) o.trace = trace;
    if (!screenshot.empty()) o.screenshot = screenshot;
    return std::nullopt;
}

}  // namespace tovira::app
