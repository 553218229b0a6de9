#pragma once

#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/screens/DialogBase.h"
#include "game/screens/ShipInfo.h"

namespace tovira {

/// A ship's figures: name, price, firing interval and hit points (one heart each).
class ShipInformationDialog : public DialogBase {
public:
    engine::Ref<engine::Text> shipName;
    engine::Ref<engine::Text> price;
    engine::Ref<engine::Text> cannon;
    std::vector<engine::Ref<engine::SceneObject>> hearts;

    using DialogBase::Open;
    void Open(int shipIndex, const ShipInfo& shipInfo);
};

}  // namespace tovira
