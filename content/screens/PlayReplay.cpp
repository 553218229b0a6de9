/*
 * Takes a record from a play and sets up a new play from a record. A replay goes in a fixed order:
 * Refusal checks the record against this game, Prepare writes its start values to the global
 * GameData and SaveData, the play is built from them, and Start hands the recorded inputs to its
 * PlayInput. Recording and checking use the same TablesDigest, so a play made with other tables is
 * refused.
 */
#include "content/screens/PlayReplay.h"

#include "content/screens/FieldContent.h"
#include "content/ships/ShipTable.h"
#include "engine/app/Application.h"
#include "engine/resources/Resources.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"

namespace tovira::content {

std::string PlayReplay::TablesDigest() {
    // Worked out on the first call and kept for the rest of the run, so later changes to the
    // tables do not show in it. A table that cannot be loaded counts as empty text instead of
    // failing.
    static const std::string digest = [] {
        std::vector<std::pair<std::string, std::string>> texts;
        for (const char* name :
             {FieldContent::CourseTableName, FieldContent::ItemTableName, ShipTable::Resource})
            texts.emplace_back(name, engine::Resources::LoadText(name).value_or(""));
        return PlayRecord::TablesDigest(texts);
    }();
    return digest;
}

PlayRecord PlayReplay::RecordOf(const PlayScene::Handles& play) {
    PlayRecord record;
    const PlayerController* player = play.player.Get();
    const PlayInput* input = player ? player->input.Get() : nullptr;
    // Without a player or its input, the record still carries the version and tables, and the rest
    // keeps its defaults. A missing UiController merely makes score and boss 0.
    if (input) {
        const UiController* ui = play.ui.Get();
        record = PlayRecord::Of(*input, engine::Application::Version(), TablesDigest(), ui ? ui->Score() : 0,
                                ui ? ui->Boss() : 0);
    } else {
        record.gameVersion = engine::Application::Version();
        record.tables = TablesDigest();
    }
    return record;
}

std::optional<std::string> PlayReplay::Refusal(const PlayRecord& record) {
    if (auto mismatch = record.Mismatch(engine::Application::Version(), TablesDigest())) return mismatch;
    const auto& ships = ShipTable::Get();
    if (!ships) return std::string("the ship table cannot be read, so no play can be replayed");
    if (record.ship >= static_cast<int>(ships->size()))
        return "the play sails ship " + std::to_string(record.ship) + ", which the ship table does not have";
    const ShipInfo& ship = (*ships)[static_cast<std::size_t>(record.ship)];
    // Zero items pass for every ship; any other count must equal the ship's entry at that index,
    // hearts at 0 and super bombs at 1. If entry 0 has a count of 1, a record with 1 heart item
    // passes and one with 2 is refused.
    auto offered = [&ship](std::size_t item, int count) {
        return count == 0 || (ship.shipItemDatas.size() > item && ship.shipItemDatas[item].count == count);
    };
    if (!offered(0, record.heartItems) || !offered(1, record.superBombItems))
        return "the play's items (" + std::to_string(record.heartItems) + " hearts, " +
               std::to_string(record.superBombItems) + " super bombs) are not what ship " +
               std::to_string(record.ship) + " offers";
    return std::nullopt;
}

void PlayReplay::Prepare(const PlayRecord& record) {
    const auto& ships = ShipTable::Get();
    if (ships && record.ship < static_cast<int>(ships->size())) {
        const ShipInfo& ship = (*ships)[static_cast<std::size_t>(record.ship)];
        GameData::SetPlayerBombInterval(ship.bombInterval);
        GameData::SetPlayerHeartCount(ship.heartCount);
    }
    SaveData::SetSelectShip(record.ship);
    GameData::HeartItemCount = record.heartItems;
    GameData::SuperBombItemCount = record.superBombItems;
    // Global state again: a play built before these two lines run would not start from the
    // record's seeds.
    GameData::RandomSeed = record.courseSeed;
    GameData::FixedPlayRandomSeed = record.randomSeed;
}

void PlayReplay::Start(const PlayScene::Handles& play, const PlayRecord& record) {
    // A record with distance 0 began at the course's start, where a freshly built play already
    // stands, so it is not moved.
    if (record.startDistance > 0.0f) PlayScene::StartAt(play, record.startDistance);
    if (PlayerController* player = play.player.Get())
        if (PlayInput* input = player->input.Get()) input->Replay(record.inputs);
}

}  // namespace tovira::content
