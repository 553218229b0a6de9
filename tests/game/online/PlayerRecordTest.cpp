/*
 * Checks the rules of a player's record on plain values, with no sign-in, database or frames
 * involved. Tables of inputs go through the merge of a device's record with the cloud's, the
 * numbering of a ranking, the reading and writing of documents and the cleaning of a name. The
 * parts lean on each other: a merge has to cope with the short ship lists and unreadable numbers
 * that document reading can meet, and a ranking entry is a record with coins and ships left out.
 */
#include "game/online/PlayerRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using tovira::PlayerRecord;
using tovira::services::Document;
using tovira::services::Value;

namespace {

using Ships = std::vector<int>;
// A record of player "u"; `ships` one digit per ship level ("" for none).
PlayerRecord R(const std::string& name, int score, int boss, int coin, const std::string& ships) {
    Ships levels;
    // Each character is one level, so a level here lies between 0 and 9, and "" gives an empty
    // list, not six zeros.
    for (char c : ships) levels.push_back(c - '0');
    return PlayerRecord("u", name, score, boss, coin, levels);
}

}  // namespace

// Coins and ships move together: the cloud's are taken only by a device without progress, where
// progress means coins, a ship besides the first, or a first ship above level 1. Score and boss
// are merged apart from them, each to the higher value: 700 and 1 against 500 and 3 gives 700 and
// 3.
TEST(PlayerRecordMerge, DecidesWhatTheDeviceKeepsAndWhetherItUploads) {
    struct Case {
        const char* what;
        PlayerRecord device, cloud, after;
        // adoptCloud speaks of coins and ships alone; a row where only the score, boss or name
        // comes from the cloud has it false although the device's record changes.
        bool adoptCloud, needUpload;
    };
    // One row per line: what it shows; the device and cloud records; the device after; adopt, upload.
    // clang-format off
    const Case cases[] = {
        {"a fresh device takes the cloud's coins, ships, records and name", R("", 0, 0, 0, "100000"), R("aoi", 900, 4, 5000, "111000"), R("aoi", 900, 4, 5000, "111000"), true, false},
        {"a fresh device takes ships even when the cloud holds no coins", R("aoi", 0, 0, 0, "100000"), R("aoi", 0, 0, 0, "100010"), R("aoi", 0, 0, 0, "100010"), true, false},
        {"a device with a ship keeps its coins and ships and uploads them", R("aoi", 900, 4, 30, "110000"), R("aoi", 900, 4, 5000, "101000"), R("aoi", 900, 4, 30, "110000"), false, true},
        {"a device with coins only keeps them and uploads them", R("aoi", 900, 4, 10, "100000"), R("aoi", 900, 4, 5000, "110000"), R("aoi", 900, 4, 10, "100000"), false, true},
        {"a level above 1 of the first ship is progress", R("aoi", 0, 0, 0, "200000"), R("aoi", 0, 0, 50, "100000"), R("aoi", 0, 0, 0, "200000"), false, true},
        {"a cloud without ships owns the first one: a fresh device takes that", R("aoi", 0, 0, 0, "100000"), R("aoi", 0, 0, 0, ""), R("aoi", 0, 0, 0, "100000"), true, false},
        {"a first ship at 0 in the cloud gives way to a device with progress", R("aoi", 0, 0, 0, "101000"), R("aoi", 0, 0, 0, "001000"), R("aoi", 0, 0, 0, "101000"), false, true},
        {"equal records change nothing and upload nothing", R("aoi", 70, 1, 20, "110000"), R("aoi", 70, 1, 20, "110000"), R("aoi", 70, 1, 20, "110000"), false, false},
        {"higher records in the cloud raise the device's", R("aoi", 70, 1, 20, "110000"), R("aoi", 500, 3, 20, "110000"), R("aoi", 500, 3, 20, "110000"), false, false},
        {"a higher score on the device is uploaded, the cloud's boss kept", R("aoi", 700, 1, 20, "110000"), R("aoi", 500, 3, 20, "110000"), R("aoi", 700, 3, 20, "110000"), false, true},
        {"a device without a name takes the cloud's", R("", 70, 1, 20, "110000"), R("sora", 70, 1, 20, "110000"), R("sora", 70, 1, 20, "110000"), false, false},
        {"a device's own name wins and is uploaded", R("umi", 70, 1, 20, "110000"), R("sora", 70, 1, 20, "110000"), R("umi", 70, 1, 20, "110000"), false, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PlayerRecord::Merged m = PlayerRecord::Merge(c.device, c.cloud);
        EXPECT_EQ(m.device, c.after);
        EXPECT_EQ(m.adoptCloud, c.adoptCloud);
        EXPECT_EQ(m.needUpload, c.needUpload);
        // An assertion that ends the test, because the next line indexes the list; the row with an
        // empty cloud list must come back filled to six levels.
        ASSERT_EQ(m.cloud.ship.size(), 6u) << "one level per ship";
        // This holds even for the rows whose cloud record has no ships or has the first at 0.
        EXPECT_EQ(m.cloud.ship[0], 1) << "every player owns the first ship";
    }
}

TEST(PlayerRecordNumbering, FollowsTheValuesInListOrder) {
    struct Case {
        std::vector<int> scores;
        std::vector<int> ranks;
    };
    // Ties share a rank and the next value takes its position: 9, 8, 8, 8, 2 gives 1, 2, 2, 2, 5.
    // A value of 0 gets rank 0 and takes up no position, so in 7, 0, 7, 3 the second 7 still ties
    // for first and the 3 is third.
    for (const Case& c :
         {Case{{500, 500, 300}, {1, 1, 3}}, Case{{9, 8, 8, 8, 2, 2, 1}, {1, 2, 2, 2, 5, 5, 7}},
          Case{{7, 0, 7, 3}, {1, 0, 1, 3}}, Case{{}, {}}}) {
        std::vector<PlayerRecord> list;
        // The size is read before the entry is added, so ids run id0, id1, id2 and match the
        // indices.
        for (int s : c.scores) list.emplace_back("id" + std::to_string(list.size()), "n", s, 0, 0, Ships{});
        // The result is the index of the given id, not its rank; the empty list, which has no
        // "id2", gives -1.
        EXPECT_EQ(PlayerRecord::NumberRanking(list, PlayerRecord::SortType::Score, "id2"),
                  c.scores.size() > 2 ? 2 : -1);
        std::vector<int> ranks;
        for (const auto& e : list) ranks.push_back(e.rank);
        EXPECT_EQ(ranks, c.ranks);
    }
}

TEST(PlayerRecordDocument, NumbersReadAs32BitDecimalsAndAnythingElseAsZero) {
    struct Case {
        // Empty stands for a document that lacks the field, which must read like a value of 0 or
        // an empty text.
        std::optional<Value> stored;
        int asInt;
        std::string asText;
    };
    // The whole text must be a number, so "12abc" reads 0 and not 12. 3000000000 is above the
    // 32-bit limit of 2147483647 and reads 0 instead of wrapping, while its text keeps all the
    // digits.
    const Case cases[] = {
        {Value{std::int64_t{45}}, 45, "45"},
        {Value{std::string("120")}, 120, "120"},
        {Value{std::string("-5")}, -5, "-5"},
        {Value{std::string("seventy")}, 0, "seventy"},
        {Value{std::string("12abc")}, 0, "12abc"},
        {Value{std::string("")}, 0, ""},
        {Value{std::int64_t{3000000000}}, 0, "3000000000"},
        {std::nullopt, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asText);
        Document d{"u", {}};
        if (c.stored) d.fields["score"] = *c.stored;
        EXPECT_EQ(PlayerRecord::ReadInt(d, "score"), c.asInt);
        EXPECT_EQ(PlayerRecord::ReadText(d, "score"), c.asText);
    }
}

TEST(PlayerRecordDocument, APlayersDocumentHoldsTheWholeRecordAndAnEntryOnlyWhatARankingShows) {
    const PlayerRecord record("u", "aoi", 900, 4, 5000, {1, 1, 0, 2, 0, 0});
    const Document d = PlayerRecord::ToDocument(record);
    EXPECT_EQ(d.id, "u");
    // Ship fields are numbered from 0, so the level 2 at index 3 of the list is stored as "ship3".
    EXPECT_EQ(d.fields.at("ship3"), Value{std::int64_t{2}});
    EXPECT_EQ(PlayerRecord::FromDocument(d), record);
    // An entry read from the same full document drops the 5000 coins and the ships.
    EXPECT_EQ(PlayerRecord::EntryFromDocument(d), PlayerRecord("u", "aoi", 900, 4, 0, {}));
    // The conversion fills missing levels with 0, the first ship's included; giving that ship
    // level 1 is left to the merge.
    EXPECT_EQ(PlayerRecord::FromDocument(PlayerRecord::ToDocument(PlayerRecord("u", "", 0, 0, 0, {}))).ship,
              Ships(6, 0))
        << "a record without ships writes one level per ship";
}

TEST(PlayerRecordName, KeepsPrintableCharactersOfTheBasicPlaneUpToTwelve) {
    struct Case {
        std::string typed, kept;
    };
    // Tab, newline and 0x7f are dropped, and so is the emoji, which lies outside the basic plane.
    // The limit counts characters and not bytes: twelve half-width kana are kept although they
    // take 36 bytes in UTF-8.
    const Case cases[] = {
        {"sora", "sora"},
        {"a\tb\nc\x7f", "abc"},
        {"海😀風", "海風"},
        {"abcdefghijklmnop", "abcdefghijkl"},
        {"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾ", "ｱｲｳｴｵｶｷｸｹｺｻｼ"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PlayerRecord::CleanName(c.typed), c.kept) << c.typed;
}
