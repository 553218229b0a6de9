#pragma once

#include <vector>

#include "engine/audio/SoundClip.h"

namespace tovira::content {

/// The sixteen sounds of the play screen, in the order of its sound numbers (music of a stage,
/// hit, crash, coin, boss reward, explosion, enemy cannon, super cannon, power-up, boss music,
/// boss-clear fanfare, warning siren, game over, high score, rain, thunder), all made in code
/// and kept for the run; plus the common button click.
class PlaySounds {
public:
    static constexpr int Count = 16;
    /// Effects and music are made at this rate: plenty for a phone speaker, half the work.
    static constexpr int Rate = 22050;

    struct Entry {
        engine::SoundClipPtr clip;
        bool loop = false;
        float volume = 1.0f;
    };
    /// Index = sound number.
    static std::vector<Entry> Entries();
    static engine::SoundClipPtr Click();
};

}  // namespace tovira::content
