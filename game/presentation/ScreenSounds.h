#pragma once

#include <concepts>
#include <cstdint>

namespace tovira {

// The sound numbers of the two screens that name theirs: each is the position of a sound
// source among the sources on the screen's root object. They live here, outside the screen
// classes, so that the sound manager and everything that plays a screen's sounds can use them
// without the screens; each screen class re-exports its own as a nested name
// (`GameScreen::Sound` = `GameScreenSound`, `TitleScreen::Sound` = `TitleScreenSound`).

/// The play screen's sounds.
enum class GameScreenSound : std::int32_t {
    None = -1,
    Bgm = 0,        // music of a stage
    Hit = 1,        // a bomb hits a rock or ship that survives
    Crash = 2,      // the player's wreck; a boss sinking
    Item1 = 3,      // coin picked up
    Item4 = 4,      // boss score added, coins doubled
    EnemyBomb = 5,  // the player hit; a rock or enemy ship destroyed
    Cannon = 6,
    SuperCannon = 7,
    GetItem = 8,  // heart or super bombs picked up
    Boss = 9,     // music of a boss battle
    BossClear = 10,
    Warning = 11,  // a boss arrives
    GameOver = 12,
    HiScore = 13,
    Rain = 14,  // loops while a rainy stage lasts
    Thunder = 15,
};

/// The title screen's sounds (its ship select uses the same sources).
enum class TitleScreenSound : std::int32_t {
    None = -1,
    Bgm = 0,
    Buy = 1,
    CoinLoop = 2,  // loops while won coins are counted in
    Coin = 3,      // end of the coin count
};

/// A screen's own sound number, played through the sound manager's numbered operations.
template <class T>
concept ScreenSoundNumber = std::same_as<T, GameScreenSound> || std::same_as<T, TitleScreenSound>;

}  // namespace tovira
