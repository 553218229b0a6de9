/*
 * Builds the screen that plays back somebody else's downloaded record, or explains why it cannot.
 * Build takes the waiting play out of WatchedPlay::Next(), parses it and asks PlayReplay whether
 * it is refused; a failure at any of these steps ends in ShowProblem. Otherwise the order matters:
 * the run's state is copied by Restorer, PlayReplay::Prepare runs, the play scene is built, and
 * the replay is started on its handles. The ReplayScreen component then receives the restore
 * function, the record's length in ticks and the player's input, and a strip of labels is laid
 * over the play.
 */
#include "content/screens/ReplayScreenTemplate.h"

#include "content/kit/UiKit.h"
#include "content/screens/GameScreenTemplate.h"
#include "content/screens/PlayReplay.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"
#include "game/core/Utility.h"
#include "game/core/WatchedPlay.h"
#include "game/play/PlayRecord.h"
#include "game/play/ReplayScreen.h"
#include "game/presentation/LocalizeManager.h"

namespace tovira::content {
namespace {

const engine::Color Gold = engine::Rgb(255, 214, 64);

// What watching changes of the run's state, to be put back when the screen goes.
std::function<void()> Restorer() {
    // The values are read into locals here and copied into the returned function by [=], so it
    // puts back what held when Restorer was called, however much the replay changes later.
    const int ship = SaveData::SelectShip();
    const float interval = GameData::PlayerBombInterval();
    const int hearts = GameData::PlayerHeartCount();
    const int heartItems = GameData::HeartItemCount, bombItems = GameData::SuperBombItemCount;
    const int courseSeed = GameData::RandomSeed;
    const auto fixed = GameData::FixedPlayRandomSeed;
    return [=] {
        SaveData::SetSelectShip(ship);
        GameData::SetPlayerBombInterval(interval);
        GameData::SetPlayerHeartCount(hearts);
        GameData::HeartItemCount = heartItems;
        GameData::SuperBombItemCount = bombItems;
        GameData::RandomSeed = courseSeed;
        GameData::FixedPlayRandomSeed = fixed;
    };
}

engine::Button& AddBack(engine::SceneObject& panel, ReplayScreen& screen, glm::vec2 anchor, glm::vec2 at) {
    engine::SceneObject& back = UiKit::Rect(panel, "Back", anchor, at, {300, 110});
    auto& backPanel = UiKit::AddPanel(back, engine::Rgb(40, 90, 190), 55.0f);
    // Presses reach the button through its panel, so the panel has to be a raycast target.
    backPanel.raycastTarget = true;
    engine::SceneObject& label = UiKit::Rect(back, "Label", {0.5f, 0.5f}, {0, 0}, {290, 110});
    UiKit::AddText(label, LocalizeManager::Text("back"), 54, engine::colors::White);
    auto& button = back.AddComponent<engine::Button>();
    button.targetGraphic = &backPanel;
    // The listener keeps a Ref and tests it at each press, so a press that finds no screen does
    // nothing.
    engine::Ref<ReplayScreen> target(&screen);
    button.onClick.AddListener([target] {
        if (ReplayScreen* s = target.Get()) s->OnExit();
    });
    return button;
}

engine::SceneObject& Canvas(engine::SceneObject& root, int order) {
    engine::SceneObject& canvas = root.GetScene().CreateObject("ReplayCanvas", &root.GetTransform());
    canvas.AddComponent<engine::RectTransform>();
    // Each caller gets a canvas of its own because the sorting order belongs to the canvas: 850
    // lifts the strip above the play's display, while the problem panel has no play beneath it and
    // uses 0.
    canvas.AddComponent<engine::Canvas>().sortingOrder = order;
    return canvas;
}

// Whose play it is and how to hold it, along the bottom, above the play's own display.
void AddStrip(engine::SceneObject& root, ReplayScreen& screen, const WatchedPlay& watched, int ship) {
    engine::SceneObject& canvas = Canvas(root, 850);
    engine::SceneObject& strip = UiKit::Rect(canvas, "Strip", {0.5f, 0.0f}, {0, 120}, {1040, 200});
    UiKit::AddPanel(strip, engine::Color{0.05f, 0.1f, 0.2f, 0.78f}, 30.0f);
    engine::SceneObject& who = UiKit::Rect(strip, "Who", {0.0f, 1.0f}, {30, -55}, {700, 80}, {0.0f, 0.5f});
    // A player who entered no name is shown with the same hint text the ranking uses.
    const std::string name = watched.name.empty() ? LocalizeManager::Text("ranking_name_hint") : watched.name;
    auto& whoText =
        UiKit::AddText(who, LocalizeManager::Format("replay_watching", {name, std::to_string(watched.score)}),
                       44, Gold, engine::Text::Alignment::MiddleLeft);
    whoText.outline = 2.0f;
    engine::SceneObject& shipLabel =
        UiKit::Rect(strip, "Ship", {0.0f, 1.0f}, {30, -105}, {700, 50}, {0.0f, 0.5f});
    // Ships are numbered from 0 in the record and from 1 on screen, so ship 0 is shown as number
    // 1.
    UiKit::AddText(shipLabel, LocalizeManager::Format("ship_name", {std::to_string(ship + 1)}), 34,
                   engine::colors::White, engine::Text::Alignment::MiddleLeft);
    engine::SceneObject& keys = UiKit::Rect(strip, "Keys", {0.0f, 0.0f}, {30, 40}, {700, 50}, {0.0f, 0.5f});
    auto& keysText = UiKit::AddText(keys, LocalizeManager::Text("replay_keys"), 30,
                                    engine::Color{1, 1, 1, 0.8f}, engine::Text::Alignment::MiddleLeft);
    keysText.outline = 0.0f;
    AddBack(strip, screen, {1.0f, 0.5f}, {-175, 0});
}

void ShowProblem(engine::SceneObject& root, ReplayScreen& screen, const std::string& why) {
    engine::SceneObject& canvas = Canvas(root, 0);
    engine::SceneObject& panel = UiKit::Stretch(canvas, "Panel");
    UiKit::AddPanel(panel, engine::Rgb(12, 30, 70), 0.0f, engine::Image::Shape::Rectangle);
    engine::SceneObject& message = UiKit::Rect(panel, "Message", {0.5f, 0.5f}, {0, 150}, {900, 500});
    auto& text = UiKit::AddText(message, LocalizeManager::Text("replay_refused") + "\n\n" + why, 44,
                                engine::Rgb(255, 200, 120));
    // The reason can be longer than one line, so it wraps within the 900 units of the message.
    text.horizontalOverflow = engine::Text::HorizontalOverflow::Wrap;
    AddBack(panel, screen, {0.5f, 0.0f}, {0, 125});
}

void Build(engine::SceneObject& root) {
    // Moving out of an optional leaves it holding a moved-from value, so the reset that follows is
    // what empties it. Without it, the next replay screen would find a play that has already been
    // used up.
    std::optional<WatchedPlay> watched = std::move(WatchedPlay::Next());
    WatchedPlay::Next().reset();
    std::string error = "nothing was downloaded to watch";
    std::optional<PlayRecord> record;
    if (watched) record = PlayRecord::Parse(watched->record, error);
    // A record can parse and still be refused. Clearing it sends it down the same path as an
    // unreadable one, with the refusal as the text to show.
    if (record)
        if (auto refused = PlayReplay::Refusal(*record)) {
            error = *refused;
            record.reset();
        }
    if (!record) {
        // Nothing of the run's state has been changed yet, so this screen gets no restore
        // function.
        auto& screen = root.AddComponent<ReplayScreen>();
        ShowProblem(root, screen, error);
        return;
    }
    // Must come before Prepare, or the function would put back the replay's values instead of the
    // player's own.
    auto restore = Restorer();
    PlayReplay::Prepare(*record);
    // The record's own seeds: no ticket is taken for somebody else's play.
    GameData::PlayRandomSeed = Utility::StartPlay(GameData::FixedPlayRandomSeed);
    const PlayScene::Handles play = GameScreenTemplate::BuildPlay(root);
    PlayReplay::Start(play, *record);
    auto& screen = root.AddComponent<ReplayScreen>();
    screen.restore = std::move(restore);
    screen.ticks = record->ticks;
    // Without a player there is neither an input to hand over nor a wreck to wait for, and the
    // strip with its Back button is still added.
    if (PlayerController* player = play.player.Get()) {
        screen.input = player->input;
        engine::Ref<ReplayScreen> target(&screen);
        player->onWreckWait.AddListener([target] {
            if (ReplayScreen* s = target.Get()) s->Wrecked();
        });
    }
    AddStrip(root, screen, *watched, record->ship);
}

}  // namespace

engine::Template ReplayScreenTemplate::Template() { return engine::Template(Name, Build); }

}  // namespace tovira::content
