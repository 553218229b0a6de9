#pragma once

#include <optional>
#include <string>

#include "content/screens/PlayScene.h"
#include "game/play/PlayRecord.h"

namespace tovira::content {

/// Plays a play's record again: the tables it must have been played with, the ship, items and
/// seeds it started from, and its actions at their ticks.
class PlayReplay {
public:
    /// The digest of the designer tables that decide a play (course, items, ships), as this
    /// game reads them.
    static std::string TablesDigest();

    /// This game's record of the play `play` shows, as it stands.
    static PlayRecord RecordOf(const PlayScene::Handles& play);

    /// Why this game cannot replay `record` (another version or tables, a ship or items the
    /// ship table does not offer), or nothing.
    static std::optional<std::string> Refusal(const PlayRecord& record);

    /// Makes the next play start as `record` did: the ship's values and items from the ship
    /// table, the selected ship, the seeds. Call `Refusal` first.
    static void Prepare(const PlayRecord& record);

    /// Makes `play`, built after `Prepare`, take the record's actions instead of live ones.
    static void Start(const PlayScene::Handles& play, const PlayRecord& record);
};

}  // namespace tovira::content
