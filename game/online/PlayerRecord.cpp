#include "game/online/PlayerRecord.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "engine/ui/Utf8.h"
#include "game/core/GameConst.h"

namespace tovira {
namespace {

std::string ShipField(std::size_t index) { return "ship" + std::to_string(index); }

// Default is treated like Score.
int ValueOf(const PlayerRecord& entry, PlayerRecord::SortType sortType) {
    return sortType == PlayerRecord::SortType::Boss ? entry.boss : entry.score;
}

constexpr auto ShipCount = static_cast<std::size_t>(GameConst::UserShipMax);

}  // namespace

std::string PlayerRecord::ReadText(const services::Document& document, const std::string& field) {
    const auto found = document.fields.find(field);
    if (found == document.fields.end()) return "";
    if (const auto* text = std::get_if<std::string>(&found->second)) return *text;
    return std::to_string(std::get<std::int64_t>(found->second));
}

int PlayerRecord::ReadInt(const services::Document& document, const std::string& field) {
    const std::string text = ReadText(document, field);
    int value = 0;
    const char* end = text.data() + text.size();
    // The whole text must be consumed: "12a", an empty text and "3000000000", which does not fit
    // an int, each give 0, while "-5" gives -5.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end ? value : 0;
}

PlayerRecord PlayerRecord::EntryFromDocument(const services::Document& document) {
    PlayerRecord entry(document.id, ReadText(document, "name"), ReadInt(document, "score"),
                       ReadInt(document, "boss"), 0, {});
    entry.replayId = ReadText(document, "replayId");
    return entry;
}

PlayerRecord PlayerRecord::FromDocument(const services::Document& document) {
    PlayerRecord record = EntryFromDocument(document);
    record.coin = ReadInt(document, "coin");
    for (std::size_t i = 0; i < ShipCount; ++i) record.ship.push_back(ReadInt(document, ShipField(i)));
    return record;
}

services::Document PlayerRecord::ToDocument(const PlayerRecord& record) {
    services::Document document{record.userId,
                                {{"name", record.name},
                                 {"score", std::int64_t{record.score}},
                                 {"boss", std::int64_t{record.boss}},
                                 {"coin", std::int64_t{record.coin}}}};
    for (std::size_t i = 0; i < ShipCount; ++i)
        document.fields[ShipField(i)] = std::int64_t{i < record.ship.size() ? record.ship[i] : 0};
    return document;
}

// The list must already be sorted from high to low, since each value is compared with the one
// before it. For 500, 500, 300 position goes 1, 2, 3 and place stays 1 until 300 takes position 3.
// Zero entries keep their rank and use up no position.
int PlayerRecord::NumberRanking(std::vector<PlayerRecord>& list, SortType sortType, const std::string& user) {
    int place = 1, position = 1, previous = 0;
    for (PlayerRecord& entry : list) {
        const int value = ValueOf(entry, sortType);
        if (value != 0) {
            if (value != previous) place = position;
            entry.rank = place;
            ++position;
            previous = value;
        }
        if (entry.name.empty()) entry.name = GameConst::NoName;
    }
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].userId == user) return static_cast<int>(i);
    return -1;
}

std::string PlayerRecord::CleanName(const std::string& name) {
    std::u32string kept;
    for (char32_t c : engine::Utf8::Decode(name)) {
        // Control characters would break the rows and lines the name is shown in; characters
        // outside the basic plane (emoji) are refused as the name field refuses them.
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c > 0xffff || (c >= 0xd800 && c <= 0xdfff))
            continue;
        // Dropped characters do not count towards the limit, as the length is checked after the
        // filter.
        if (kept.size() >= static_cast<std::size_t>(MaxNameLength)) break;
        kept += c;
    }
    return engine::Utf8::Encode(kept);
}

PlayerRecord::Merged PlayerRecord::Merge(const PlayerRecord& device, PlayerRecord cloud) {
    Merged m{device, std::move(cloud)};
    if (m.device.name.empty() && !m.cloud.name.empty()) m.device.name = m.cloud.name;
    m.device.score = std::max(m.device.score, m.cloud.score);
    m.device.boss = std::max(m.device.boss, m.cloud.boss);
    // Tested after the maxima are taken: device 700 against cloud 900 becomes 900 and needs no
    // upload, while 900 against 700 does.
    m.needUpload =
        m.device.score > m.cloud.score || m.device.boss > m.cloud.boss || m.device.name != m.cloud.name;

    // Every player owns the first ship; a document without it is repaired.
    m.cloud.ship.resize(ShipCount, 0);
    bool progress = false, differs = false;
    for (std::size_t i = 0; i < device.ship.size() && i < ShipCount; ++i) {
        if (i == 0) {
            // Each player owns the first ship, so level 1 of it is no sign of progress.
            if (device.ship[0] > 1) progress = true;
            if (m.cloud.ship[0] == 0) {
                m.cloud.ship[0] = 1;
                differs = true;
            }
        } else if (device.ship[i] > 0) {
            progress = true;
        }
        if (m.cloud.ship[i] != device.ship[i]) differs = true;
    }
    if (device.coin == m.cloud.coin && !differs) return m;
    if (!progress && device.coin == 0) {
        m.device.ship = m.cloud.ship;
        m.device.coin = m.cloud.coin;
        m.adoptCloud = true;
    } else {
        // A device with progress keeps its own coins and ships whole; nothing is merged ship by
        // ship, and the upload puts them in place of the cloud's.
        m.needUpload = true;
    }
    return m;
}

}  // namespace tovira
