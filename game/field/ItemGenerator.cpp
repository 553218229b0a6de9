/*
 * Draws weighted item rows into copies scattered round a destroyed object, and reads those rows
 * from JSON. Generate first filters the rows into a list of participants, asking
 * CheckItemNextAppearance about those that wait, then draws from that list once per item and
 * places the copy at the next pattern slot. The run-time counters live in the rows themselves, so
 * waiting counts carry over between drops while the caps start afresh. LoadTable hands its text to
 * ParseTable, which gives the full set of rows or nothing and leaves storing them in items to the
 * caller.
 */
#include "game/field/ItemGenerator.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/resources/Resources.h"
#include "engine/scene/Scene.h"
#include "game/core/GameData.h"
#include "game/core/Utility.h"

namespace tovira {
namespace {

// A whole number of the table within [lo, hi]: a fraction or a value past the limit would
// otherwise be cut or wrapped on the way into an int, and the row silently never drawn.
std::int32_t ReadWhole(const nlohmann::json& row, const char* key, std::int32_t lo, std::int32_t hi,
                       std::optional<std::int32_t> fallback) {
    const auto it = row.find(key);
    if (it == row.end()) {
        if (fallback) return *fallback;
        return row.at(key).get<std::int32_t>();  // throws "key not found" with the path
    }
    if (!it->is_number())
        throw nlohmann::json::type_error::create(
            302, std::string("type must be number, but is ") + it->type_name(), &*it);
    const bool whole = it->is_number_integer();
    // The parser stores non-negative integers as unsigned, so they are compared with hi in 64 bits
    // before narrowing: a rate of 5000000000 is refused instead of wrapping. lo is tested on the
    // signed branch alone, which suffices for callers whose lo is 0. A value written 5.0 is
    // floating point and is refused too.
    const bool inRange = it->is_number_unsigned() ? it->get<std::uint64_t>() <= static_cast<std::uint64_t>(hi)
                         : whole ? it->get<std::int64_t>() >= lo && it->get<std::int64_t>() <= hi
                                 : false;
    if (!whole || !inRange)
        throw nlohmann::json::other_error::create(
            501,
            it->dump() + " is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi),
            &*it);
    return static_cast<std::int32_t>(it->get<std::int64_t>());
}

}  // namespace

bool ItemGenerator::CheckItemNextAppearance(ItemData& item) {
    // With lotteryWait 3 the counter goes from 0 to 1 and from 1 to 2 with false, then n reaches
    // 3, the counter returns to 0 and the row takes part. A lotteryWait of 1 passes on each call.
    const std::int32_t n = item.lotteryWaitCounter + 1;
    if (n < item.lotteryWait) {
        item.lotteryWaitCounter = n;
        return false;
    }
    item.lotteryWaitCounter = 0;
    return true;
}

void ItemGenerator::Generate(int count, const engine::Transform& centerPos, engine::Transform* parent) {
    std::vector<ItemData*> list;
    // Summed wide: rows made in code may carry any int rate.
    std::int64_t total = 0;
    // Waiting counters advance even when count is 0, because the rows are gone through before
    // count is looked at.
    for (ItemData& item : items) {
        // Heart and rate first: a row left out here does not advance its waiting counter.
        if (item.itemTemplate.Name() == HeartTag && GameData::PlayerHp() > 4) continue;
        if (item.rate < 1) continue;
        if (item.lotteryWait != 0 && !CheckItemNextAppearance(item)) continue;
        item.lastCount = item.maxCount;
        // The list points into items, so items must not be resized until the drop is finished.
        list.push_back(&item);
        total += item.rate;
    }

    engine::Scene& scene = GetScene();
    std::size_t slot = 0;
    int ring = 0;
    while (count > 0 && !list.empty()) {
        auto chosen = list.begin();
        if (list.size() > 1) {
            // A draw past the remaining rows (capped rows keep their rate in total) falls to
            // the first row.
            std::int64_t d =
                total <= INT32_MAX
                    ? Utility::Random(0, static_cast<int>(total))
                    : static_cast<std::int64_t>(static_cast<double>(Utility::Random(0.0f, 1.0f)) *
                                                static_cast<double>(total));
            // With rates 60, 30 and 10 a draw of 75 goes to 15, then -15, and takes the second
            // row. Once the first row is capped and gone, total is still 100: 0 to 29 takes the 30
            // row, 30 to 39 the 10 row, and higher draws stay with the 30 row.
            for (auto it = list.begin(); it != list.end(); ++it) {
                d -= (*it)->rate;
                if (d < 0) {
                    chosen = it;
                    break;
                }
            }
        }
        ItemData& row = **chosen;

        const glm::vec2 base = itemBasePos[slot];
        // Pushes later rounds outwards along the course: a slot with y 1 lies 0.6 from the centre
        // in the first round and, with ring 2, (1 + 2) * 0.6 = 1.8 in the second.
        const float shift = base.y > 0   ? static_cast<float>(ring)
                            : base.y < 0 ? -static_cast<float>(ring)
                                         : 0.0f;
        const float jx = Utility::Random(-TreasureBlur, TreasureBlur);
        const float jz = Utility::Random(-TreasureBlur, TreasureBlur);
        const glm::vec3 c = centerPos.Position();
        engine::SceneObject& copy = scene.CreateCopy(row.itemTemplate, parent);
        copy.GetTransform().SetPosition(
            {base.x * generatePitch.x + jx + c.x, c.y, (base.y + shift) * generatePitch.y + jz + c.z});
        if (row.isRandomRoll) copy.GetTransform().Rotate({0.0f, Utility::Random(0.0f, 180.0f), 0.0f});

        if (row.lastCount > 0) {
            // At its cap the row leaves the list; when no row is left, the drop ends with fewer
            // than count items.
            row.lastCount -= 1;
            if (row.lastCount == 0) list.erase(chosen);
        }
        count -= 1;
        slot += 1;
        // After seven items the pattern restarts at slot 1, because slot 0 is the centre and would
        // be filled twice. Adding 2 to ring puts the next round's rows at 3 and 4, just beyond the
        // first round's at 1 and 2.
        if (slot == itemBasePos.size()) {
            slot = 1;
            ring += 2;
        }
    }
}

std::optional<std::vector<ItemGenerator::ItemData>> ItemGenerator::ParseTable(const std::string& text,
                                                                              const std::string& fileName,
                                                                              const TemplateLookup& lookup) {
    std::vector<ItemData> rows;
    try {
        const auto json = engine::Resources::ParseStrict(text);
        engine::Resources::RefuseUnknownKeys(json, {"items"});
        const auto& list = json.at("items");
        if (!list.is_array())
            throw nlohmann::json::type_error::create(
                302, std::string("type must be a list of rows, but is ") + list.type_name(), &list);
        if (list.empty())
            throw nlohmann::json::other_error::create(501, "has no rows; a play needs at least one", &list);
        for (const auto& entry : list) {
            ItemData row;
            engine::Resources::RefuseUnknownKeys(
                entry, {"name", "itemTemplate", "rate", "maxCount", "lotteryWait", "isRandomRoll"});
            const auto& name = entry.at("itemTemplate");
            row.itemTemplate = lookup ? lookup(name.get<std::string>()) : engine::Template();
            if (!row.itemTemplate.IsValid())
                throw nlohmann::json::other_error::create(
                    501,
                    "no item template is named \"" + engine::Resources::Excerpt(name.get<std::string>(), 40) +
                        "\"; use Item1, Item2, Item3 or Item4",
                    &name);
            row.rate = ReadWhole(entry, "rate", 0, MaxRate, std::nullopt);
            row.maxCount = ReadWhole(entry, "maxCount", 0, MaxCount, 0);
            row.lotteryWait = ReadWhole(entry, "lotteryWait", 0, MaxLotteryWait, 0);
            row.isRandomRoll = entry.value("isRandomRoll", true);
            rows.push_back(std::move(row));
        }
    } catch (const std::exception& e) {
        // Syntax errors, missing keys, wrong types and range errors all end here, and rows read
        // before the fault are dropped.
        engine::Log::Error(engine::Resources::DescribeJsonError(fileName, e));
        return std::nullopt;
    }
    return rows;
}

std::optional<std::vector<ItemGenerator::ItemData>> ItemGenerator::LoadTable(const std::string& name,
                                                                             const TemplateLookup& lookup) {
    auto text = engine::Resources::LoadText(name);
    if (!text) return std::nullopt;
    return ParseTable(*text, engine::Resources::PathOf(name).filename().string(), lookup);
}

}  // namespace tovira
