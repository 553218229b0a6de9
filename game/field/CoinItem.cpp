/*
 * Sets a coin token's label and size; without a label only the size changes.
 */
#include "game/field/CoinItem.h"

#include <string>

#include "engine/scene/SceneObject.h"

namespace tovira {

void CoinItem::SetCount(int count, float scale) {
    if (auto* label = countText.Get()) label->text = std::to_string(count);
    GetTransform().SetLocalScale(glm::vec3(scale));
}

}  // namespace tovira
