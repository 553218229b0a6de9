#pragma once

#include <string>
#include <utility>
#include <vector>

#include "services/database/DocumentDatabase.h"

namespace tovira {

/// A player's record, or an entry of a ranking list, and what is done with one without any
/// service: reading it from a document and writing one, numbering a list, cleaning a name,
/// and merging the device's record with the cloud's.
struct PlayerRecord {
    enum class SortType { Default = 0, Score = 1, Boss = 2 };
    /// Longest user name kept, in characters.
    static constexpr int MaxNameLength = 12;

    int rank = 0;  // place in a ranking; 0 until numbered
    std::string userId;
    std::string name;
    int score = 0;
    int boss = 0;
    int coin = 0;
    std::vector<int> ship;  // level of each ship, index 0 to 5; 0 = not owned
    std::string replayId;   // a ranking entry's kept best play, or ""

    PlayerRecord() = default;
    PlayerRecord(std::string id, std::string userName, int userScore, int bosses, int coins,
                 std::vector<int> ships)
        : userId(std::move(id)),
          name(std::move(userName)),
          score(userScore),
          boss(bosses),
          coin(coins),
          ship(std::move(ships)) {}
    bool operator==(const PlayerRecord&) const = default;

    /// A document's whole-number field: its value as text, read as a 32-bit decimal; a missing
    /// field or a text that is no such number reads 0.
    static int ReadInt(const services::Document& document, const std::string& field);
    /// A document's text field, or "" when missing.
    static std::string ReadText(const services::Document& document, const std::string& field);
    /// A ranking entry from a document: its id, name, score and boss; coins 0, no ships.
    static PlayerRecord EntryFromDocument(const services::Document& document);
    /// The whole record a player's document holds, ships included.
    static PlayerRecord FromDocument(const services::Document& document);
    /// The player's document: name, score, boss, coins and one field per ship.
    static services::Document ToDocument(const PlayerRecord& record);

    /// Numbers `list` by `sortType` (equal values share a place: 500, 500, 300 are 1, 1, 3; a
    /// value of 0 is not numbered), names empty names "User", and returns the index of
    /// `userId`'s entry, or -1.
    static int NumberRanking(std::vector<PlayerRecord>& list, SortType sortType, const std::string& userId);
    /// `name` without control characters or characters outside the basic multilingual plane,
    /// cut to `MaxNameLength` characters.
    static std::string CleanName(const std::string& name);

    /// What the device keeps after reading the cloud's record of the same player.
    struct Merged;
    /// The best score and boss of either; the device's name unless it has none; the cloud's
    /// coins and ships only for a device without progress (no ship beyond the first at level
    /// 1, no coins), so that a new device cannot wipe what the cloud keeps.
    static Merged Merge(const PlayerRecord& device, PlayerRecord cloud);
};

struct PlayerRecord::Merged {
    PlayerRecord device;      // the records raised, a missing name taken, maybe the cloud's ships
    PlayerRecord cloud;       // with the first ship owned and one level per ship
    bool adoptCloud = false;  // a device without progress took the cloud's coins and ships
    bool needUpload = false;  // the device holds more than the cloud
};

}  // namespace tovira
