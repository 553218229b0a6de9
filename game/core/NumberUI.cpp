/*
 * Shows a number as the sprite at that index of the list, in the given colour.
 */
#include "game/core/NumberUI.h"

namespace tovira {

void NumberUI::SetNumber(int _num, engine::Color color) {
    // A number without a sprite leaves the old picture and colour.
    if (_num < 0 || _num >= static_cast<int>(spriteList.size())) return;
    engine::SpriteRenderer* renderer = spriteRenderer.Get();
    if (!renderer) return;
    renderer->sprite = spriteList[static_cast<std::size_t>(_num)];
    renderer->color = color;
}

}  // namespace tovira
