#pragma once

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Template.h"
#include "engine/ui/Image.h"

namespace tovira {

/// A row of small lamp images marking one entry of a list in red (the ship-select screen's
/// page indicator). The lamps are made under this component's object.
class LampController : public engine::Component {
public:
    /// One lamp: its root carries an `Image`.
    engine::Template item;
    std::vector<engine::Ref<engine::Image>> lamps;

    /// Builds `count` lamps, lamp `active` red and the others in the template's own colour.
    void Setup(int count, int active);
    /// Lamp `num` red, every other white; a `num` outside the row turns them all white.
    void LampOn(int num);
};

}  // namespace tovira
