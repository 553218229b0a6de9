/*
 * Reads the course and item tables once, on first use, and holds them in function statics. Install
 * fills a play's template slots and copies the tables into it, while Problem tells in words why a
 * table was refused. Both go through the same two accessors, so whichever runs first does the
 * loading.
 */
#include "content/screens/FieldContent.h"

#include "content/display/CoinTemplates.h"
#include "content/field/FieldTemplates.h"
#include "content/ships/EnemyShips.h"
#include "engine/app/Log.h"
#include "game/play/UiController.h"

namespace tovira::content {
namespace {

// A function static, so the listener below can reach it without capturing anything, and both table
// loads share one slot.
std::optional<std::string>& FirstProblem() {
    static std::optional<std::string> problem;
    return problem;
}

// Runs a table's load, keeping the first error it logs for `Problem`.
template <class Load>
auto KeepingProblem(Load load) {
    // The listener is there only while the table loads, so errors logged later never end up in
    // `Problem`.
    const int id =
        engine::Log::Subscribe([](std::string_view message, std::string_view, engine::LogType type) {
            // Later errors are dropped; the first one is usually closest to the cause.
            if (type == engine::LogType::Error && !FirstProblem()) FirstProblem() = std::string(message);
        });
    auto table = load();
    engine::Log::Unsubscribe(id);
    return table;
}

}  // namespace

const std::optional<std::vector<RouteManager::RouteParameter>>& FieldContent::CourseTable() {
    static const auto table = KeepingProblem([] { return RouteManager::LoadTable(CourseTableName); });
    return table;
}

const std::optional<std::vector<ItemGenerator::ItemData>>& FieldContent::ItemTable() {
    static const auto table =
        KeepingProblem([] { return ItemGenerator::LoadTable(ItemTableName, &FieldTemplates::Item); });
    return table;
}

std::optional<std::string> FieldContent::Problem() {
    // With the course refused, && stops before the item table is read here.
    const bool readable = CourseTable() && ItemTable();
    if (readable) return std::nullopt;
    // The fallback covers a load that returned nothing without logging an error.
    return FirstProblem().value_or("the course or item table was refused");
}

bool FieldContent::Install(RouteManager& route, ItemGenerator& items, UiController* ui) {
    for (int i = 0; i < RouteManager::PrefabCount; ++i) {
        const auto no = static_cast<RouteManager::PrefabNo>(i);
        // A slot without a valid template keeps what it already holds; the enemy slots are set
        // separately below.
        if (engine::Template t = FieldTemplates::ForSlot(no); t.IsValid()) route.BuildTemplate(no) = t;
    }
    using P = RouteManager::PrefabNo;
    route.BuildTemplate(P::ENEMY1) = EnemyShips::Ship(0);
    route.BuildTemplate(P::ENEMY2) = EnemyShips::Ship(1);
    route.BuildTemplate(P::ENEMY3) = EnemyShips::Ship(2);
    route.BuildTemplate(P::ENEMY4) = EnemyShips::Boss();
    const auto& course = CourseTable();
    const auto& table = ItemTable();
    // The play gets its own copy, so what it changes does not reach the cached table.
    route.routeParameters = course ? *course : std::vector<RouteManager::RouteParameter>{};
    // A slot the table uses but the play has no template for would place nothing, silently.
    bool placeable = true;
    // This check needs the slots filled above. On a fault the whole course is cleared, but the
    // items are still installed and the result is false.
    if (auto fault = RouteManager::CheckTemplates(route.routeParameters, route.buildTemplates)) {
        engine::Log::Error(std::string(CourseTableName) + ".json: " + *fault);
        route.routeParameters.clear();
        placeable = false;
    }
    items.items = table ? *table : std::vector<ItemGenerator::ItemData>{};
    if (ui) {
        ui->enemyCoin = CoinTemplates::SmallCoin();
        ui->bigCoin = CoinTemplates::BigCoin();
    }
    return course && table && placeable;
}

}  // namespace tovira::content
