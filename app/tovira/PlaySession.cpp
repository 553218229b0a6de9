/*
 * Runs plays one after another, driven by `AfterFrame`. The wreck listener only notes the time and
 * takes the record; `AfterFrame` later sees that time and either finishes the run or, once the
 * delay is over, ends the play and builds the next one a frame later. Before a screen is destroyed
 * its figures are copied into the members for ended plays, so the summary can be asked for during
 * a play or between two.
 */
#include "app/tovira/PlaySession.h"

#include "app/tovira/PlayRecordFiles.h"
#include "content/screens/PlayReplay.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/app/Trace.h"
#include "engine/time/Time.h"
#include "game/core/GameData.h"
#include "game/core/PlayStats.h"
#include "game/core/SaveData.h"
#include "game/online/CloudManager.h"
#include "game/play/PlayBot.h"
#include "game/play/VerifiedPlays.h"

namespace tovira::app {

PlaySession::PlaySession(engine::Scene& scene, Settings settings) : scene_(scene), settings_(settings) {
    // No start-up screen here: bring the cloud services up as it would, so that the ranking
    // can take the run's records at its end.
    CloudManager::Init();
    StartPlay();
}

PlaySession::~PlaySession() {
    // The listener captures `this`, and the player may outlive the session, so it must not stay
    // registered.
    if (PlayerController* player = play_.player.Get()) player->onWreckWait.RemoveListener(wreckListener_);
}

void PlaySession::StartPlay() {
    if (settings_.replay) content::PlayReplay::Prepare(*settings_.replay);
    play_ = content::PlayScene::Build(scene_);
    // A replay takes precedence: with both set, `startDistance` is not applied.
    if (settings_.replay)
        content::PlayReplay::Start(play_, *settings_.replay);
    else if (settings_.startDistance)
        content::PlayScene::StartAt(play_, *settings_.startDistance);
    recordTaken_ = false;
    ++plays_;
    // A wait left over from the play before would make `AfterFrame` end this one at once.
    waitingSince_.reset();
    engine::Trace::Write("play", {{"play", plays_}});
    if (PlayerController* player = play_.player.Get()) {
        wreckListener_ = player->onWreckWait.AddListener([this] {
            waitingSince_ = engine::Time::GameTime();
            // Set once for the whole run, while `waitingSince_` is set anew by each wreck; the
            // summary reports this one.
            if (!firstWreckAt_) firstWreckAt_ = engine::Time::GameTime();
            TakeRecord();
        });
    }
    if (settings_.bot && !settings_.replay)
        if (engine::SceneObject* screen = play_.screen.Get()) screen->AddComponent<PlayBot>();
}

// A record holds a play up to its first wreck: what a continue brings is not in it.
void PlaySession::TakeRecord() {
    // Reached from the wreck, the end of a play, the end of a replay and the end of the run. The
    // flag lets one call through per play, so a play is offered as the best and reported as ended
    // once.
    if (recordTaken_ || !play_.player) return;
    recordTaken_ = true;
    lastRecord_ = content::PlayReplay::RecordOf(play_);
    if (settings_.dataDir && !settings_.replay) OfferBestPlay(*settings_.dataDir, *lastRecord_);
    VerifiedPlays::PlayEnded(*lastRecord_);
}

std::optional<PlayRecord> PlaySession::LastRecord() const {
    // A play still under way is recorded as it stands, without marking it taken, so its real end
    // is still recorded later.
    if (play_.player && !recordTaken_) return content::PlayReplay::RecordOf(play_);
    return lastRecord_;
}

float PlaySession::Distance() const {
    PlayerController* player = play_.player.Get();
    engine::SceneObject* ship = player ? player->PlayerObject() : nullptr;
    return ship ? ship->GetTransform().LocalPosition().z : lastDistance_;
}

void PlaySession::EndPlay() {
    TakeRecord();
    if (UiController* ui = play_.ui.Get()) {
        lastScore_ = ui->Score();
        lastBosses_ = ui->Boss();
    }
    if (WorldManager* world = play_.world.Get()) {
        lastStage_ = world->StageId();
        highestStage_ = std::max(highestStage_, lastStage_);
        // The sky, fog and light outlive the screen: the next play starts from the first look.
        world->ResetWorld();
    }
    // Must be read while the ship exists: once the screen is gone, `Distance` falls back to this
    // value.
    lastDistance_ = Distance();
    coinsOfEndedPlays_ += GameData::Coin();
    if (PlayerController* player = play_.player.Get()) player->onWreckWait.RemoveListener(wreckListener_);
    if (engine::SceneObject* screen = play_.screen.Get()) engine::Destroy(*screen);
    play_ = {};
}

void PlaySession::AfterFrame() {
    VerifiedPlays::Pump();
    if (startNext_) {
        // The old screen was freed at the end of the last frame; only now is its once-only
        // display gone, so that the new play finds its own.
        startNext_ = false;
        StartPlay();
        return;
    }
    if (settings_.replay && !finished_) {
        const PlayerController* player = play_.player.Get();
        const PlayInput* input = player ? player->input.Get() : nullptr;
        // A record of 600 ticks ends the run after the frame that brings the input to 600. A
        // missing player or input ends it too, as the count could no longer advance.
        if (!input || input->Ticks() >= settings_.replay->ticks) {
            finished_ = true;
            TakeRecord();
            return;
        }
    }
    if (!waitingSince_ || finished_) return;
    if (!settings_.keepPlaying) {
        finished_ = true;
        return;
    }
    // The small addend absorbs rounding: a summed wait of 1.9999999995 still counts as 2.0 instead
    // of costing another frame.
    if (engine::Time::GameTime() - *waitingSince_ + 1e-9 >= settings_.restartDelay) {
        EndPlay();
        startNext_ = true;
    }
}

nlohmann::ordered_json PlaySession::Summary() const {
    nlohmann::ordered_json s;
    const UiController* ui = play_.ui.Get();
    const WorldManager* world = play_.world.Get();
    s["score"] = ui ? ui->Score() : lastScore_;
    // Ended plays worth 30 coins and a running one with 12 give 42. Between plays the last coins
    // are already in the sum, so adding them again would count them twice.
    s["coins"] = coinsOfEndedPlays_ + (play_.screen ? GameData::Coin() : 0);
    s["savedCoin"] = SaveData::Coin();
    s["hiScore"] = SaveData::HiScore();
    // A run that reached stage 4 and is now in stage 2 of a later play reports 4.
    s["stage"] = std::max(highestStage_, world ? world->StageId() : lastStage_);
    s["hp"] = GameData::PlayerHp();
    s["distance"] = Distance();
    s["bosses"] = ui ? ui->Boss() : lastBosses_;
    s["placed"] = PlayStats::placed;
    s["destroyed"] = PlayStats::destroyed;
    s["enemiesSunk"] = PlayStats::enemiesSunk;
    s["bossesMet"] = PlayStats::bossesMet;
    s["wreckedAt"] = firstWreckAt_ ? nlohmann::ordered_json(*firstWreckAt_) : nlohmann::ordered_json(nullptr);
    s["plays"] = plays_;
    return s;
}

}  // namespace tovira::app
