#include "app/tovira/GameSession.h"

#include "engine/app/Trace.h"
#include "engine/time/Time.h"
#include "game/core/GameConst.h"
#include "game/core/GameData.h"
#include "game/core/PlayStats.h"
#include "game/core/SaveData.h"
#include "game/field/WorldManager.h"
#include "game/play/TitleBot.h"

namespace tovira::app {

GameSession::GameSession(engine::Scene& scene, Settings settings) : scene_(scene), settings_(settings) {
    PlayStats::Reset();
    handles_ = content::GameScene::Build(scene_);
    if (settings_.bot) {
        auto& bot = scene_.CreateObject("Bot").AddComponent<TitleBot>();
        bot.shop = settings_.botShop;
    }
}

void GameSession::OnWreck() {
    if (!firstWreckAt_) firstWreckAt_ = engine::Time::GameTime();
    PlayerController* player = player_.Get();
    if (UiController* ui = UiController::Instance()) {
        lastScore_ = ui->Score();
        lastBosses_ = ui->Boss();
    }
    if (WorldManager* world = scene_.FindFirst<WorldManager>()) lastStage_ = world->StageId();
    if (player && player->PlayerObject())
        lastDistance_ = player->PlayerObject()->GetTransform().LocalPosition().z;
    coinsOfEndedPlays_ += GameData::Coin();
    playCoinsCounted_ = true;
    if (!settings_.keepPlaying && settings_.bot) finished_ = true;
}

void GameSession::AfterFrame() {
    PlayerController* player = scene_.FindFirst<PlayerController>();
    if (player && player != player_.Get()) {
        player_ = player;
        ++plays_;
        playCoinsCounted_ = false;
        engine::Trace::Write("play", {{"play", plays_}});
        engine::Ref<PlayerController> ref(player);
        player->onWreckWait.AddListener([this, ref] {
            if (ref.Get() == player_.Get()) OnWreck();
        });
    }
}

nlohmann::ordered_json GameSession::Summary() const {
    nlohmann::ordered_json s;
    const PlayerController* player = player_.Get();
    const bool playing = player && !playCoinsCounted_;
    const UiController* ui = playing ? scene_.FindFirst<UiController>() : nullptr;
    const WorldManager* world = playing ? scene_.FindFirst<WorldManager>() : nullptr;
    s["score"] = ui ? ui->Score() : lastScore_;
    s["coins"] = coinsOfEndedPlays_ + (playing ? GameData::Coin() : 0);
    s["savedCoin"] = SaveData::Coin();
    s["hiScore"] = SaveData::HiScore();
    s["stage"] = world ? world->StageId() : lastStage_;
    s["hp"] = GameData::PlayerHp();
    s["distance"] = playing && player->PlayerObject()
                        ? player->PlayerObject()->GetTransform().LocalPosition().z
                        : lastDistance_;
    s["bosses"] = ui ? ui->Boss() : lastBosses_;
    s["placed"] = PlayStats::placed;
    s["destroyed"] = PlayStats::destroyed;
    s["wreckedAt"] = firstWreckAt_ ? nlohmann::ordered_json(*firstWreckAt_) : nlohmann::ordered_json(nullptr);
    s["plays"] = plays_;
    int owned = 0;
    for (int id = 0; id < GameConst::UserShipMax; ++id) owned += SaveData::Ship(id) > 0 ? 1 : 0;
    s["shipsOwned"] = owned;
    return s;
}

}  // namespace tovira::app
