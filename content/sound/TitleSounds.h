#pragma once

#include <vector>

#include "content/sound/PlaySounds.h"

namespace tovira::content {

/// The title screen's four sounds, in the order of its sound numbers: the title music (a
/// gentle sea shanty loop), the purchase chime, the looping trickle of coins being counted
/// in, and the count's closing ring. Made once per run.
class TitleSounds {
public:
    static constexpr int Count = 4;
    static std::vector<PlaySounds::Entry> Entries();
};

}  // namespace tovira::content
