/*
 * Turns the ship table's JSON text into a list of `ShipInfo`, or refuses it whole at the first bad
 * value. The small helpers each take an object, the path that names it in messages and a member
 * name; they return the checked value or throw `Refused`. `Parse` walks the rows with them and is
 * where a refusal is caught, logged once with the file name and turned into an empty optional.
 * `Get` loads the resource and keeps the outcome, good or bad, for the rest of the run.
 */
#include "content/ships/ShipTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/resources/Resources.h"
#include "game/core/GameConst.h"

namespace tovira::content {
namespace {

// A type of its own lets `Parse` catch exactly the refusals raised here, with their finished
// message; other exceptions pass through its outer handler.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The returned reference points into the caller's document, so it is valid only while that
// document lives. A missing price in the third row reads "/ships/2/price: is missing".
const nlohmann::json& Member(const nlohmann::json& object, const std::string& path, const char* name) {
    if (!object.is_object()) throw Refused(path + ": must be an object");
    auto it = object.find(name);
    if (it == object.end()) throw Refused(path + "/" + name + ": is missing");
    return *it;
}

// A limit as the table would write it: 0.1, not the float's 0.10000000149011612.
std::string Shortest(float v) {
    char text[32];
    // `to_chars` writes no terminating zero, so the string is built from the end pointer it
    // returns.
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

// A misspelt key would otherwise leave its row short of nothing, or take a default silently.
void Known(const nlohmann::json& object, const std::string& path,
           std::initializer_list<std::string_view> keys) {
    // A value that is not an object passes here without complaint, because `Member` refuses it
    // with a clearer message.
    if (!object.is_object()) return;
    for (auto it = object.begin(); it != object.end(); ++it)
        if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
            throw Refused((path.empty() ? "/" : path) + ": unknown key \"" +
                          engine::Resources::Excerpt(it.key(), 40) + "\"");
}

int Whole(const nlohmann::json& object, const std::string& path, const char* name, int lo, int hi) {
    const nlohmann::json& v = Member(object, path, name);
    if (!v.is_number_integer() || v.get<long long>() < lo || v.get<long long>() > hi)
        throw Refused(path + "/" + name + ": must be a whole number from " + std::to_string(lo) + " to " +
                      std::to_string(hi));
    return v.get<int>();
}

float Seconds(const nlohmann::json& object, const std::string& path, const char* name, float lo, float hi) {
    const nlohmann::json& v = Member(object, path, name);
    // Anything that is not a number becomes NaN, so the single `isfinite` test below refuses wrong
    // types and non-finite values alike.
    const double d = v.is_number() ? v.get<double>() : NAN;
    if (!std::isfinite(d) || d < lo || d > hi)
        throw Refused(path + "/" + name + ": must be a number of seconds from " + Shortest(lo) + " to " +
                      Shortest(hi));
    return static_cast<float>(d);
}

engine::Color Colour(const nlohmann::json& object, const std::string& path, const char* name) {
    const nlohmann::json& v = Member(object, path, name);
    const std::string text = v.is_string() ? v.get<std::string>() : "";
    auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    // The length is checked first so that the loop and `channel` can index up to 6 without running
    // off the end. The loop stops at the first character for which `hex` gives -1.
    bool ok = text.size() == 7 && text[0] == '#';
    for (std::size_t i = 1; ok && i < 7; ++i) ok = hex(text[i]) >= 0;
    if (!ok) throw Refused(path + "/" + name + ": must be a colour written #rrggbb");
    // Joins two hex digits into 0 to 255 and scales to 0 to 1: "#ff8000" gives 255/255 = 1, then 8
    // * 16 + 0 = 128, about 0.502, then 0. Alpha is not written in the table and is fixed at 1.
    auto channel = [&](std::size_t at) {
        return static_cast<float>(hex(text[at]) * 16 + hex(text[at + 1])) / 255.0f;
    };
    return {channel(1), channel(3), channel(5), 1.0f};
}

}  // namespace

std::optional<std::vector<ShipInfo>> ShipTable::Parse(const std::string& text, const std::string& fileName) {
    try {
        nlohmann::json doc;
        // The parser's exceptions are turned into `Refused` here, so broken syntax ends in the
        // same handler and the same form of message as a bad value.
        try {
            doc = engine::Resources::ParseStrict(text);
        } catch (const std::exception& e) {
            // "ships.json: parse error at line 3, column 7: …", without the library's prefix.
            throw Refused(engine::Resources::DescribeJsonError("", e).substr(2));
        }
        // Unknown keys are looked for before any member is read, so a misspelt "ships" is reported
        // by its wrong spelling and not as a missing key.
        Known(doc, "", {"ships"});
        const nlohmann::json& list = Member(doc, "", "ships");
        if (!list.is_array() || list.size() != static_cast<std::size_t>(GameConst::UserShipMax))
            throw Refused("/ships: must list exactly " + std::to_string(GameConst::UserShipMax) + " ships");
        std::vector<ShipInfo> ships;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string path = "/ships/" + std::to_string(i);
            const nlohmann::json& row = list[i];
            ShipInfo info;
            Known(row, path, {"name", "price", "hearts", "bombInterval", "lamp", "items"});
            // The first ship is everyone's from the start: it has no price.
            info.price = Whole(row, path, "price", i == 0 ? 0 : 1, i == 0 ? 0 : MaxPrice);
            info.heartCount = Whole(row, path, "hearts", 1, GameConst::PlayerMaxHp);
            info.bombInterval = Seconds(row, path, "bombInterval", MinBombInterval, MaxBombInterval);
            info.lampColor = Colour(row, path, "lamp");
            const nlohmann::json& items = Member(row, path, "items");
            if (!items.is_array() || items.size() != 2)
                throw Refused(path +
                              "/items: must list two items, the heart item and then the super-cannon item");
            // The position in this array is also the number cast to `ItemType` below, so its order
            // must stay in step with that enum.
            constexpr const char* Types[] = {"heart", "superCannon"};
            for (std::size_t k = 0; k < 2; ++k) {
                const std::string itemPath = path + "/items/" + std::to_string(k);
                // `Member` also proves that the item is an object, so the key check that follows
                // cannot skip it.
                const nlohmann::json& type = Member(items[k], itemPath, "type");
                if (!type.is_string() || type.get<std::string>() != Types[k])
                    throw Refused(itemPath + "/type: must be \"" + Types[k] + "\"");
                Known(items[k], itemPath, {"type", "count", "price"});
                ShipInfo::ShipItemData item;
                item.itemType = static_cast<ShipInfo::ItemType>(k);
                item.count = Whole(items[k], itemPath, "count", 1, MaxItemCount);
                item.price = Whole(items[k], itemPath, "price", 1, MaxPrice);
                info.shipItemDatas.push_back(item);
            }
            // Equal prices are refused as well: after a ship at 500 the next must cost at least
            // 501. The test on `i` keeps `back()` from being called on the empty list.
            if (i > 0 && info.price <= ships.back().price)
                throw Refused(path + "/price: must be higher than the ship before it (" +
                              std::to_string(ships.back().price) + "), as ships are bought in order");
            ships.push_back(std::move(info));
        }
        return ships;
    } catch (const Refused& e) {
        // Rows already read are dropped with the local list, so a caller gets either a full table
        // or nothing.
        engine::Log::Error(fileName + ": " + e.what() + "; the game cannot start without its ship table");
        return std::nullopt;
    }
}

const std::optional<std::vector<ShipInfo>>& ShipTable::Get() {
    // The static is initialised on the first call only, so a refused table is not read or reported
    // again. Text that fails to load gives an empty optional without reaching `Parse`.
    static const std::optional<std::vector<ShipInfo>> table = [] {
        std::optional<std::string> text = engine::Resources::LoadText(Resource);
        if (!text) return std::optional<std::vector<ShipInfo>>{};
        return Parse(*text, engine::Resources::PathOf(Resource).filename().string());
    }();
    return table;
}

}  // namespace tovira::content
