// tovira: the game. Parses the command line, opens the saved data, and runs either the
// window or the headless loop.
#include <iostream>

#include "app/settings/ToviraSettings.h"
#include "app/tovira/HeadlessRunner.h"
#include "app/tovira/OnlineServices.h"
#include "app/tovira/Options.h"
#include "app/tovira/OutputPath.h"
#include "app/tovira/PlatformServices.h"
#include "app/tovira/PlayRecordFiles.h"
#include "app/tovira/PrintRanking.h"
#include "app/tovira/StartTables.h"
#include "app/tovira/WindowRunner.h"
#include "content/screens/PlayReplay.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/resources/Resources.h"
#include "engine/storage/PreferenceStore.h"
#include "services/notifications/DesktopNotificationScheduler.h"

int main(int argc, char** argv) {
    engine::Application::Configure(tovira::app::ToviraSettings());
    tovira::app::Options options;
    if (auto exit = tovira::app::ParseOptions(argc, argv, options)) return *exit;

    engine::Application::BindMainThread();
    engine::Log::SetConsoleLevel(options.verbose ? engine::LogType::Log : engine::LogType::Warning);
    engine::Application::SetLanguageOverride(options.language);
    const std::filesystem::path dataDir =
        options.dataDir ? std::filesystem::path(*options.dataDir) : engine::Preferences::DefaultDir();
    // What the run reads, and the other output: no output may replace them.
    std::vector<tovira::app::KeptPath> kept{{"the tables folder", engine::Resources::DataDir(), true}};
    if (options.inputScript) kept.push_back({"the input script (--input)", *options.inputScript});
    if (options.replay) kept.push_back({"the record played (--replay)", *options.replay});
    auto withTrace = kept;
    if (options.trace) withTrace.push_back({"the --trace file", *options.trace});
    auto withSummary = withTrace;
    if (options.summaryJson) withSummary.push_back({"the --summary-json file", *options.summaryJson});
    for (const auto& [option, path, keep] : {std::tuple{"--trace", options.trace, &kept},
                                             {"--summary-json", options.summaryJson, &withTrace},
                                             {"--record", options.record, &withSummary}})
        if (path)
            if (auto refused = tovira::app::RefuseOutputPath(option, *path, dataDir, *keep)) {
                std::cerr << "tovira: " << *refused << "\n";
                return 2;
            }
    // A table that is refused stops the game before it starts; its error (file and field) is
    // already on standard error, and the window shows it too.
    if (options.scene != tovira::app::SceneChoice::Test)
        if (auto problem = tovira::app::StartTablesProblem()) {
            if (options.headless) return 3;
            options.startProblem = *problem;
            const int code = tovira::app::RunWindow(options);
            return code ? code : 3;
        }
    // A replay is no play of this player's: what it wins, scores and sends is kept nowhere, in
    // a folder of its own that goes with the run.
    const tovira::app::ReplayFolder replayFolder(options.replay.has_value());
    const std::filesystem::path runDir = options.replay ? replayFolder.Path() : dataDir;
    if (options.replay) {
        engine::Preferences::UseMemory();
        options.server.reset();
    } else {
        engine::Preferences::Open(dataDir);
    }
    if (options.replay) {
        std::string error;
        options.replayRecord = tovira::app::ReadRecordFile(*options.replay, error);
        if (options.replayRecord)
            if (auto refused = tovira::content::PlayReplay::Refusal(*options.replayRecord)) {
                error = *options.replay + ": " + *refused;
                options.replayRecord.reset();
            }
        if (!options.replayRecord) {
            std::cerr << "tovira: " << error << "\n";
            return 2;
        }
    }
    tovira::app::UseOnlineServices(runDir, options.server);
    if (auto error = tovira::app::UsePlatformServices(runDir, options.ads, tovira::app::ServerEventSink())) {
        std::cerr << "tovira: " << *error << "\n";
        return 2;
    }
    if (!options.replay && !options.printRanking) tovira::app::StartVerifiedPlays(dataDir, options.server);
    if (options.printRanking) {
        const int printed = tovira::app::PrintRanking(std::cout, std::cerr);
        tovira::app::StopPlatformServices();
        tovira::app::StopOnlineServices();
        return printed;
    }
    if (options.trace && !engine::Trace::Open(*options.trace)) {
        tovira::app::StopOnlineServices();
        return 1;
    }
    // Reminders reach the desktop only from a window run: tests and bots keep them in the save.
    if (!options.headless && !options.screenshot)
        tovira::services::NotificationScheduler::Use(
            std::make_shared<tovira::services::DesktopNotificationScheduler>());

    int code = 0;
    if (options.headless) {
        code = tovira::app::RunHeadless(options);
    } else {
        code = tovira::app::RunWindow(options);
    }
    tovira::app::StopPlatformServices();
    tovira::app::StopOnlineServices();
    // Sends what is still queued to the desktop before the program ends.
    tovira::services::NotificationScheduler::Use(nullptr);
    std::string error;
    if (!engine::Trace::Close(error)) {
        std::cerr << "tovira: the trace " << error << "\n";
        if (code == 0) code = 1;
    }
    return code;
}
