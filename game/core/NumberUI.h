#pragma once

#include <memory>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace tovira {

/// One digit of a counter: shows one of ten digit sprites in a colour.
class NumberUI : public engine::Component {
public:
    /// Index = digit 0–9.
    std::vector<std::shared_ptr<engine::Sprite>> spriteList;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;

    /// Shows digit `_num` in `color`; a number without a sprite changes nothing.
    void SetNumber(int _num, engine::Color color);
};

}  // namespace tovira
