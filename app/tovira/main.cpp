// tovira: the game. Parses the command line, opens the saved data, and runs either the
// window or the headless loop.
#include <iostream>

#include "app/settings/ToviraSettings.h"
#include "app/tovira/HeadlessRunner.h"
#include "app/tovira/OnlineServices.h"
#include "app/tovira/Options.h"
#include "app/tovira/PrintRanking.h"
#include "app/tovira/WindowRunner.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/storage/PreferenceStore.h"
#include "game/core/GameData.h"

int main(int argc, char** argv) {
    engine::Application::Configure(tovira::app::ToviraSettings());
    tovira::app::Options options;
    if (auto exit = tovira::app::ParseOptions(argc, argv, options)) return *exit;

    if (options.server) {
        std::cerr
            << "tovira: --server " << *options.server
            << ": this build has no client for tovira-server yet; leave it out to use the local ranking in "
               "the data folder\n";
        return 2;
    }
    engine::Application::BindMainThread();
    engine::Log::SetConsoleLevel(options.verbose ? engine::LogType::Log : engine::LogType::Warning);
    engine::Application::SetLanguageOverride(options.language);
    const std::filesystem::path dataDir =
        options.dataDir ? std::filesystem::path(*options.dataDir) : engine::Preferences::DefaultDir();
    engine::Preferences::Open(dataDir);
    tovira::app::UseOnlineServices(dataDir);
    if (options.printRanking) return tovira::app::PrintRanking(std::cout, std::cerr);
    if (options.trace) engine::Trace::Open(*options.trace);
    if (options.seed) tovira::GameData::RandomSeed = *options.seed;

    int code = 0;
    if (options.headless) {
        code = tovira::app::RunHeadless(options);
    } else {
        code = tovira::app::RunWindow(options);
    }
    engine::Trace::Close();
    return code;
}
