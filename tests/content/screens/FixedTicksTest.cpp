// A play driven by the one frame loop under many frame patterns must tick for tick be the
// play of the headless clock: only the number of ticks a frame runs may differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "content/screens/PlayScene.h"
#include "engine/scene/FrameLoop.h"
#include "engine/scene/Interpolated.h"
#include "engine/ui/EventSystem.h"
#include "game/core/GameData.h"
#include "game/core/PlayStats.h"
#include "game/core/Utility.h"
#include "game/play/PlayBot.h"
#include "tests/support/TestWorld.h"

using engine::FrameLoop;
using tovira::GameData;
using tovira::PlayerController;
using tovira::content::PlayScene;

namespace {

// What decides a play, as it stands after one tick.
struct TickState {
    float z, x;
    int score, coins, hp, status, bosses;
    bool operator==(const TickState&) const = default;
};

// Frame lengths, repeated until the play has run its ticks. Each frame is "drawn" as a window
// draws it, between ticks: the ship's drawn distance is kept.
class PatternClock final : public FrameLoop::Runner {
public:
    PatternClock(std::vector<double> frames, PlayScene::Handles& play, std::int64_t ticks)
        : frames_(std::move(frames)), play_(play), ticks_(ticks) {}
    double FrameSeconds() override { return frames_[next_++ % frames_.size()]; }
    void AfterTick() override {
        engine::DrawInterpolation::Of(play_.screen->GetScene()).AfterTick();
        PlayerController& p = *play_.player;
        states.push_back({p.playerAdvance->GetTransform().Position().z,
                          p.playerLR->GetTransform().Position().x, play_.ui->Score(), GameData::Coin(),
                          GameData::PlayerHp(), static_cast<int>(p.GetStatus()), play_.ui->Boss()});
    }
    bool Finished() const override { return static_cast<std::int64_t>(states.size()) >= ticks_; }
    void Present(double alpha) override {
        auto& drawn = engine::DrawInterpolation::Of(play_.screen->GetScene());
        tickZ.push_back(play_.player->playerAdvance->GetTransform().Position().z);
        drawn.Apply(static_cast<float>(alpha));
        drawnZ.push_back(play_.player->playerAdvance->GetTransform().Position().z);
        drawn.Restore();
    }
    std::vector<TickState> states;
    std::vector<float> drawnZ;
    std::vector<float> tickZ;  // where the last tick left the ship, at each frame

private:
    std::vector<double> frames_;
    std::size_t next_ = 0;
    PlayScene::Handles& play_;
    std::int64_t ticks_;
};

// Forty seconds of a bot's play from seed 7: past the first wreck of most plays.
// `ticksBefore`: ticks the scene runs before the play is built, as a window's do while its
// sound device opens (the scene already holds the window's event system then).
PatternClock Play(const std::vector<double>& frames, int maxTicksPerFrame, int ticksBefore = 0) {
    constexpr std::int64_t Ticks = 40 * 60;
    GameData::Reset();
    tovira::PlayStats::Reset();
    GameData::RandomSeed = 7;
    tovira::Utility::Seed(7);
    tovira::testing::TestWorld world;
    if (ticksBefore > 0) {
        engine::EventSystem::Of(world.Scene());
        world.Step(ticksBefore, FrameLoop::Tick);
    }
    PlayScene::Handles play = PlayScene::Build(world.Scene());
    play.screen->AddComponent<tovira::PlayBot>();
    PatternClock clock(frames, play, Ticks);
    FrameLoop loop(world.Scene(), maxTicksPerFrame);
    while (loop.Frame(clock)) {
    }
    GameData::Reset();
    return clock;
}

TEST(FixedTicks, EveryFramePatternPlaysTheHeadlessPlayTickForTick) {
    const std::vector<TickState> headless = Play({FrameLoop::Tick}, FrameLoop::Unlimited).states;
    ASSERT_EQ(headless.size(), 40u * 60u);
    ASSERT_GT(headless.back().score, 0) << "the bot played";
    struct Case {
        const char* name;
        std::vector<double> frames;
        int ticksBefore = 0;
    };
    std::vector<double> stall(300, FrameLoop::Tick);
    stall.push_back(2.5);  // the window held for two and a half seconds
    const Case cases[] = {
        {"60 fps", {1.0 / 60.0}},
        {"30 fps", {1.0 / 30.0}},
        {"144 fps", {1.0 / 144.0}},
        {"uneven", {0.004, 0.031, 0.016, 0.0, 0.027, 0.011, 0.052}},
        {"a long stall", stall},
        {"one slow frame in many", {0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.01, 0.2}},
        // Ticks before the play that are not a whole number of physics steps.
        {"16 ticks before the play", {1.0 / 60.0}, 16},
        {"uneven after 7 ticks before the play", {0.004, 0.031, 0.016, 0.0, 0.027}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TickState> played = Play(c.frames, 6, c.ticksBefore).states;
        ASSERT_EQ(played.size(), headless.size());
        for (std::size_t i = 0; i < played.size(); ++i)
            ASSERT_TRUE(played[i] == headless[i]) << "first difference at tick " << i + 1;
    }
}

// At 144 frames a second a frame runs a tick or none; drawn between ticks, the sailing ship
// still moves on every frame, evenly, and never past where the last tick left it.
TEST(FixedTicks, DrawingBetweenTicksMovesTheShipEveryFrameAt144Fps) {
    const PatternClock played = Play({1.0 / 144.0}, 6);
    const std::vector<float>& z = played.drawnZ;
    ASSERT_GT(z.size(), 2000u);
    // Four seconds in, the ship sails at a steady speed (the first wreck comes much later).
    const std::size_t from = 4 * 144, to = 6 * 144;
    float least = 1e9f, most = 0.0f;
    for (std::size_t i = from; i < to; ++i) {
        const float step = z[i] - z[i - 1];
        ASSERT_GT(step, 0.0f) << "frame " << i << " shows the ship where the last frame did";
        least = std::min(least, step);
        most = std::max(most, step);
    }
    EXPECT_LT(most, 1.5f * least) << "the drawn steps are uneven";
    for (std::size_t i = 0; i < z.size(); ++i) ASSERT_LE(z[i], played.tickZ[i]) << "frame " << i;
}

}  // namespace
