#pragma once

#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tovira {

/// One pre-play item button of the ship select: its count and price, whether it is chosen
/// (remembered per ship in the saved data), and a mask while it cannot be afforded.
class ShipItem : public engine::Component {
public:
    engine::Ref<engine::Text> countText;
    engine::Ref<engine::Text> priceText;
    engine::Ref<engine::Image> frameImage;
    engine::Ref<engine::SceneObject> selectImage;
    engine::Ref<engine::SceneObject> disableMask;
    std::function<void()> selectAction;

    void Setup(std::function<void()> action, int ship, int item, int count, int price, bool disable);
    void SetDisable(bool on);
    /// The button's handler: flips the choice, saves it, and calls `selectAction`.
    void OnSelect();

    bool IsSelect() const { return isSelect; }
    int ShipId() const { return shipId; }
    int ItemId() const { return itemId; }

private:
    void SetFrame();

    bool isSelect = false;
    int shipId = 0;
    int itemId = 0;
};

}  // namespace tovira
