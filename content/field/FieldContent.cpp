/*
 * Fills a play's route and item managers with templates and table data. `Install` sets the slot
 * templates first, because the course table is then checked against them. The tables are loaded
 * once and copied into each play, so a play that changes its lists leaves the kept ones as they
 * were.
 */
#include "content/field/FieldContent.h"

#include "content/display/CoinTemplates.h"
#include "content/field/FieldTemplates.h"
#include "content/ships/EnemyShips.h"
#include "engine/app/Log.h"
#include "game/play/UiController.h"

namespace tovira::content {

const std::optional<std::vector<RouteManager::RouteParameter>>& FieldContent::CourseTable() {
    // A failed load is kept too: the empty optional stays for the rest of the run and the table is
    // not read again.
    static const auto table = RouteManager::LoadTable(CourseTableName);
    return table;
}

const std::optional<std::vector<ItemGenerator::ItemData>>& FieldContent::ItemTable() {
    static const auto table = ItemGenerator::LoadTable(ItemTableName, &FieldTemplates::Item);
    return table;
}

bool FieldContent::Install(RouteManager& route, ItemGenerator& items, UiController* ui) {
    for (int i = 0; i < RouteManager::PrefabCount; ++i) {
        const auto no = static_cast<RouteManager::PrefabNo>(i);
        if (engine::Template t = FieldTemplates::ForSlot(no); t.IsValid()) route.BuildTemplate(no) = t;
    }
    using P = RouteManager::PrefabNo;
    route.BuildTemplate(P::ENEMY1) = EnemyShips::Ship(0);
    route.BuildTemplate(P::ENEMY2) = EnemyShips::Ship(1);
    route.BuildTemplate(P::ENEMY3) = EnemyShips::Ship(2);
    route.BuildTemplate(P::ENEMY4) = EnemyShips::Boss();
    const auto& course = CourseTable();
    const auto& table = ItemTable();
    route.routeParameters = course ? *course : std::vector<RouteManager::RouteParameter>{};
    // A slot the table uses but the play has no template for would place nothing, silently.
    bool placeable = true;
    if (auto fault = RouteManager::CheckTemplates(route.routeParameters, route.buildTemplates)) {
        engine::Log::Error(std::string(CourseTableName) + ".json: " + *fault);
        route.routeParameters.clear();
        placeable = false;
    }
    // A missing table gives an empty list, not whatever the manager held before. A fault in the
    // course table does not stop the items and coins from being installed.
    items.items = table ? *table : std::vector<ItemGenerator::ItemData>{};
    if (ui) {
        ui->enemyCoin = CoinTemplates::SmallCoin();
        ui->bigCoin = CoinTemplates::BigCoin();
    }
    return course && table && placeable;
}

}  // namespace tovira::content
