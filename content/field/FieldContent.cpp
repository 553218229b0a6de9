#include "content/field/FieldContent.h"

#include "content/CoinTemplates.h"
#include "content/field/FieldTemplates.h"
#include "game/play/UiController.h"

namespace tovira::content {

const std::optional<std::vector<RouteManager::RouteParameter>>& FieldContent::CourseTable() {
    static const auto table = RouteManager::LoadTable(CourseTableName);
    return table;
}

const std::optional<std::vector<ItemGenerateer::ItemData>>& FieldContent::ItemTable() {
    static const auto table = ItemGenerateer::LoadTable(ItemTableName, &FieldTemplates::Item);
    return table;
}

bool FieldContent::Install(RouteManager& route, ItemGenerateer& items, UiController* ui) {
    for (int i = 0; i < RouteManager::PreabCount; ++i) {
        const auto no = static_cast<RouteManager::PreabNo>(i);
        if (engine::Template t = FieldTemplates::ForSlot(no); t.IsValid()) route.BuildTemplate(no) = t;
    }
    const auto& course = CourseTable();
    const auto& table = ItemTable();
    route.routeParameters = course ? *course : std::vector<RouteManager::RouteParameter>{};
    items.items = table ? *table : std::vector<ItemGenerateer::ItemData>{};
    if (ui) {
        ui->enemyCoin = CoinTemplates::SmallCoin();
        ui->bigCoin = CoinTemplates::BigCoin();
    }
    return course && table;
}

}  // namespace tovira::content
