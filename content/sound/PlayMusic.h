#pragma once

#include "engine/audio/SoundClip.h"

namespace tovira::content {

/// The play's music, composed in code: the jaunty stage loop, the driving boss loop (both
/// seamless), and the boss-clear, game-over and high-score jingles. Made once per run.
class PlayMusic {
public:
    /// 16 bars in D major at 140 beats a minute, a hornpipe over bouncing bass.
    static engine::SoundClipPtr Stage();
    /// 8 bars in A minor at 160, a chugging bass under a menacing riff.
    static engine::SoundClipPtr Boss();
    static engine::SoundClipPtr BossClear();
    static engine::SoundClipPtr GameOver();
    static engine::SoundClipPtr HiScore();
};

}  // namespace tovira::content
