#include "app/tovira/Session.h"

#include <chrono>
#include <memory>
#include <thread>

#include "app/tovira/GameSession.h"
#include "app/tovira/PlaySession.h"
#include "content/debug/TestScene.h"
#include "content/display/StartProblemMessage.h"
#include "content/kit/RunState.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/time/Time.h"
#include "game/online/RankingManager.h"

namespace tovira::app {
namespace {

// Keeps the base class's defaults: it does nothing after a frame, never finishes by itself and has
// an empty summary.
class TestSession final : public Session {};

}  // namespace

void Session::SettleRanking(engine::Scene& scene, double dt, double maxSeconds) {
    RankingManager* ranking = scene.FindFirst<RankingManager>();
    if (!ranking) return;
    const float scale = engine::Time::TimeScale();
    engine::Time::SetTimeScale(0.0f);
    // Shared: the sequence may end after this wait has given up.
    auto settled = std::make_shared<bool>(false);
    ranking->Setup([settled] { *settled = true; });
    // A server's answer takes real time, which headless frames do not: the wait is on the clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    while (!*settled && std::chrono::steady_clock::now() < deadline) {
        scene.Step(dt);
        if (*settled) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    engine::Time::SetTimeScale(scale);
}

std::unique_ptr<Session> Session::Make(engine::Scene& scene, const Options& options, bool window) {
    // The course and what drops, fires and turns: the same seed and input replay a play.
    content::ResetRunState({options.seed, options.debug, options.noReminders});
    if (options.startProblem) {
        content::StartProblemMessage::Show(scene, *options.startProblem);
        return std::make_unique<TestSession>();
    }
    if (options.scene == SceneChoice::Test) {
        content::BuildTestScene(scene);
        return std::make_unique<TestSession>();
    }
    // A window may watch the bot sail a play (and record its sound), not play the menus.
    const bool bot = options.bot && (!window || options.scene == SceneChoice::Play);
    const bool keepPlaying = options.keepPlaying || window;
    const std::filesystem::path dataDir =
        options.dataDir ? std::filesystem::path(*options.dataDir) : engine::Preferences::DefaultDir();
    if (options.scene == SceneChoice::Play)
        return std::make_unique<PlaySession>(
            scene, PlaySession::Settings{bot, keepPlaying, 2.0, options.startDistance, options.replayRecord,
                                         dataDir});
    GameSession::Settings settings;
    settings.bot = bot;
    settings.botShop = options.botShop && !window;
    settings.keepPlaying = keepPlaying;
    settings.dataDir = dataDir;
    settings.botDecline = options.botDecline;
    settings.botPause = options.botPause;
    return std::make_unique<GameSession>(scene, settings);
}

}  // namespace tovira::app
