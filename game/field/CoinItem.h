#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Text.h"

namespace tovira {

/// The coin token of the in-game display that flies to the coin counter; its label shows the
/// coins it brings.
class CoinItem : public engine::Component {
public:
    engine::Ref<engine::Text> countText;

    /// The label shows `count`; the token is scaled by `scale` on all three axes.
    void SetCount(int count, float scale);
};

}  // namespace tovira
