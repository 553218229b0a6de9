#pragma once

#include <memory>

#include "engine/render/Sprite.h"

namespace tovira::content {

/// The icons of the play's display, painted in code once per run.
class HudSprites {
public:
    /// A gold coin with a rim and a star.
    static std::shared_ptr<engine::Sprite> Coin();
    /// A round black bomb with a burning fuse.
    static std::shared_ptr<engine::Sprite> Bomb();
    /// A glowing super bomb: the bomb in orange fire.
    static std::shared_ptr<engine::Sprite> SuperBomb();
    /// A skull and crossbones for the boss indicator.
    static std::shared_ptr<engine::Sprite> Skull();
    /// A white speaker sending out sound waves (the sound switch on).
    static std::shared_ptr<engine::Sprite> Speaker();
    /// The same speaker, silent, with a small cross where the waves were (the switch off).
    static std::shared_ptr<engine::Sprite> MutedSpeaker();
};

}  // namespace tovira::content
