// tovira: the game. Parses the command line, opens the saved data, and runs either the
// window or the headless loop.
#include <iostream>

#include "app/settings/ToviraSettings.h"
#include "app/tovira/HeadlessRunner.h"
#include "app/tovira/OnlineServices.h"
#include "app/tovira/Options.h"
#include "app/tovira/PlatformServices.h"
#include "app/tovira/PrintRanking.h"
#include "app/tovira/WindowRunner.h"
#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/app/Trace.h"
#include "engine/storage/PreferenceStore.h"
#include "game/core/GameData.h"
#include "game/screens/TitleScreen.h"

int main(int argc, char** argv) {
    engine::Application::Configure(tovira::app::ToviraSettings());
    tovira::app::Options options;
    if (auto exit = tovira::app::ParseOptions(argc, argv, options)) return *exit;

    engine::Application::BindMainThread();
    engine::Log::SetConsoleLevel(options.verbose ? engine::LogType::Log : engine::LogType::Warning);
    engine::Application::SetLanguageOverride(options.language);
    const std::filesystem::path dataDir =
        options.dataDir ? std::filesystem::path(*options.dataDir) : engine::Preferences::DefaultDir();
    engine::Preferences::Open(dataDir);
    tovira::app::UseOnlineServices(dataDir, options.server);
    if (auto error = tovira::app::UsePlatformServices(
            dataDir, options.ads == "fail"   ? tovira::app::AdsMode::Fail
                     : options.ads == "slow" ? tovira::app::AdsMode::Slow
                                             : tovira::app::AdsMode::House)) {
        std::cerr << "tovira: " << *error << "\n";
        return 2;
    }
    if (options.printRanking) {
        const int printed = tovira::app::PrintRanking(std::cout, std::cerr);
        tovira::app::StopPlatformServices();
        tovira::app::StopOnlineServices();
        return printed;
    }
    if (options.trace) engine::Trace::Open(*options.trace);
    if (options.seed) tovira::GameData::RandomSeed = *options.seed;
    tovira::TitleScreen::showDebugButton = options.debug;

    int code = 0;
    if (options.headless) {
        code = tovira::app::RunHeadless(options);
    } else {
        code = tovira::app::RunWindow(options);
    }
    tovira::app::StopPlatformServices();
    tovira::app::StopOnlineServices();
    engine::Trace::Close();
    return code;
}
