#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/play/PlayInput.h"

namespace tovira {

/// What a play needs to be played again exactly: the game and tables it was played with, its
/// seeds, ship and items, where it started, how many ticks it lasted and the player's actions
/// at the ticks they were taken. Written as a short text (see the README), read as hostile
/// input: every line, number and length is checked, and each kind of damage has its own error.
struct PlayRecord {
    static constexpr int FormatVersion = 1;
    /// Two hours of play.
    static constexpr std::uint32_t MaxTicks = 2u * 60u * 60u * 60u;
    /// Far more than two hours of a player's flicks.
    static constexpr std::size_t MaxInputs = 200000;
    static constexpr std::size_t MaxBytes = 2u << 20;
    static constexpr std::size_t MaxLineBytes = 4096;
    static constexpr int MaxShip = 5;
    static constexpr int MaxItems = 1000;
    static constexpr float MaxStartDistance = 100000.0f;
    static constexpr int MaxScore = 1000000000;

    std::string gameVersion;
    /// The digest of the designer tables that decide a play (`TablesDigest`).
    std::string tables;
    /// The course's seed and the seed of the game's own random numbers.
    std::int32_t courseSeed = 1;
    std::uint64_t randomSeed = 0;
    int ship = 0;
    int heartItems = 0;
    int superBombItems = 0;
    float startDistance = 0.0f;
    /// The play's length in ticks of 1/60 s.
    std::uint32_t ticks = 0;
    /// What the play showed when it was recorded (a server replays it and trusts its own).
    int score = 0;
    int bosses = 0;
    std::vector<PlayInput::Taken> inputs;

    bool operator==(const PlayRecord&) const = default;

    /// The record of the play `input` takes the actions of, as it stands.
    static PlayRecord Of(const PlayInput& input, std::string gameVersion, std::string tables, int score,
                         int bosses);

    std::string Write() const;
    /// The record in `text`, or nothing with `error` saying what is wrong and where.
    static std::optional<PlayRecord> Parse(std::string_view text, std::string& error);
    /// Why a game of `version` with tables `tables` cannot replay this record, or nothing.
    std::optional<std::string> Mismatch(std::string_view version, std::string_view tables) const;

    /// A digest (64-bit FNV-1a, in hexadecimal) of the named texts, in order: it tells two
    /// sets of tables apart, it does not keep anyone from forging them.
    static std::string TablesDigest(const std::vector<std::pair<std::string, std::string>>& namedTexts);
};

}  // namespace tovira
