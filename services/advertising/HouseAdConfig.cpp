/*
 * Reads the house-ad configuration from JSON and checks it strictly before any of it is used.
 * `Load` fetches the text and hands it to `Parse`, which fills a local `HouseAdConfig` field by
 * field and stops at the first fault. The caller therefore gets either a complete configuration or
 * nothing plus a message that starts with the source. Optional fields that are absent keep the
 * defaults of the struct.
 */
#include <algorithm>
#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/resources/Resources.h"
#include "engine/storage/RegularFile.h"
#include "services/advertising/HouseAds.h"

namespace tovira::services {
namespace {

bool IsUnitId(const std::string& id) {
    if (id.empty() || id.size() > 128) return false;
    // The cast matters: `isalnum` is undefined for negative values, which a plain `char` above 127
    // can have.
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '/' || c == '.' ||
              c == '~'))
            return false;
    return true;
}

bool IsColour(const std::string& c) {
    if (c.size() != 7 || c[0] != '#') return false;
    for (std::size_t i = 1; i < 7; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(c[i]))) return false;
    return true;
}

}  // namespace

std::optional<HouseAdConfig> HouseAdConfig::Load(const std::filesystem::path& path, std::string& error) {
    // A table of a few ad units: anything near the limit is not one.
    const engine::FileRead read = engine::ReadRegularFile(path, engine::FileLimits{1u << 20});
    if (!read.text) {
        // A missing file gets its own wording here; other read failures pass on the reader's
        // message.
        error = path.string() + ": " +
                (read.Missing() ? std::string("cannot be read (no such file)") : read.error);
        return std::nullopt;
    }
    return Parse(*read.text, path.string(), error);
}

std::optional<HouseAdConfig> HouseAdConfig::Parse(const std::string& text, const std::string& source,
                                                  std::string& error) {
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        error = engine::Resources::DescribeJsonError(source, e);
        return std::nullopt;
    }
    // Sets the message and yields `nullopt`, so that a check can report and leave in one `return`.
    auto fail = [&](const std::string& what) {
        error = source + ": " + what;
        return std::nullopt;
    };
    if (!json.is_object()) return fail("is not a JSON object");
    // A misspelt key would otherwise leave its value at the default without a word.
    auto unknown = [](const nlohmann::json& object, std::initializer_list<const char*> known) {
        // Returns the first key that is not in `known`, or an empty optional when all are; the
        // caller words the message, since the same check serves the top level and each promotion.
        for (auto it = object.begin(); it != object.end(); ++it)
            if (std::find_if(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }) ==
                known.end())
                return std::optional<std::string>(it.key());
        return std::optional<std::string>();
    };
    if (auto key = unknown(json, {"bannerUnitId", "interstitialUnitId", "rewardUnitId", "setCoppa",
                                  "rewardSeconds", "loadSeconds", "slowLoadSeconds", "promotions"}))
        return fail("unknown key \"" + engine::Resources::Excerpt(*key, 40) + "\"");
    HouseAdConfig c;

    // Each row gives a key, the list it fills and the fewest ids allowed. All three lists are
    // required, and `rewardUnitId` needs at least 2 ids where the others need 1.
    for (auto [key, list, least] : {std::tuple{"bannerUnitId", &c.bannerUnitId, 1},
                                    std::tuple{"interstitialUnitId", &c.interstitialUnitId, 1},
                                    std::tuple{"rewardUnitId", &c.rewardUnitId, 2}}) {
        auto it = json.find(key);
        if (it == json.end() || !it->is_array())
            return fail(std::string("\"") + key + "\" must be a list of ad unit ids");
        for (const auto& id : *it) {
            // The type test must come first, because `get<std::string>` throws on any other JSON
            // type and nothing here would catch it.
            if (!id.is_string() || !IsUnitId(id.get<std::string>()))
                return fail(std::string("\"") + key +
                            "\" holds an id that is not 1 to 128 letters, digits or - _ / . ~");
            list->push_back(id.get<std::string>());
        }
        if (static_cast<int>(list->size()) < least || list->size() > 8)
            return fail(std::string("\"") + key + "\" must hold " + std::to_string(least) + " to 8 ids");
    }
    if (auto it = json.find("setCoppa"); it != json.end()) {
        if (!it->is_boolean()) return fail("\"setCoppa\" must be true or false");
        c.setCoppa = it->get<bool>();
    }
    // Each row gives a key, its field and the inclusive bounds. A `rewardSeconds` of 0.5 is
    // refused, while 1 and 60 both pass.
    for (auto [key, field, low, high] : {std::tuple{"rewardSeconds", &c.rewardSeconds, 1.0, 60.0},
                                         std::tuple{"loadSeconds", &c.loadSeconds, 0.0, 5.0},
                                         std::tuple{"slowLoadSeconds", &c.slowLoadSeconds, 10.5, 120.0}}) {
        auto it = json.find(key);
        if (it == json.end()) continue;
        // `isfinite` is tested beside the bounds because a NaN compares false with both of them.
        if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < low ||
            it->get<double>() > high) {
            // A stream prints the bounds as "1 to 60", where `std::to_string` would write
            // "1.000000".
            std::ostringstream range;
            range << "\"" << key << "\" must be a number of seconds from " << low << " to " << high;
            return fail(range.str());
        }
        *field = it->get<double>();
    }
    auto promos = json.find("promotions");
    if (promos == json.end() || !promos->is_array() || promos->empty() || promos->size() > 50)
        return fail("\"promotions\" must be a list of 1 to 50 promotions");
    for (std::size_t i = 0; i < promos->size(); ++i) {
        const auto& p = (*promos)[i];
        // Counted from 1 for the reader of the message: index 0 is "promotion 1".
        const std::string at = "promotion " + std::to_string(i + 1);
        if (!p.is_object()) return fail(at + " is not an object");
        if (auto key = unknown(p, {"title", "text", "colour"}))
            return fail(at + ": unknown key \"" + engine::Resources::Excerpt(*key, 40) + "\"");
        Promotion promo;
        for (auto [key, field] : {std::pair{"title", &promo.title}, std::pair{"text", &promo.text}}) {
            auto it = p.find(key);
            // The limit counts UTF-8 bytes, not characters, so 200 two-byte letters are too long.
            if (it == p.end() || !it->is_string() || it->get<std::string>().empty() ||
                it->get<std::string>().size() > 200)
                return fail(at + ": \"" + key + "\" must be a text of 1 to 200 bytes");
            *field = it->get<std::string>();
        }
        // Only the colour may be left out; the promotion then keeps the struct's default.
        if (auto it = p.find("colour"); it != p.end()) {
            if (!it->is_string() || !IsColour(it->get<std::string>()))
                return fail(at + ": \"colour\" must be written \"#rrggbb\"");
            promo.colour = it->get<std::string>();
        }
        c.promotions.push_back(std::move(promo));
    }
    return c;
}

}  // namespace tovira::services
