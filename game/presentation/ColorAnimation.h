#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace tovira {

/// Cycles the colour of its object's material, image or text (in that order of preference)
/// through `color`, `speed` seconds per colour, while the object is active.
class ColorAnimation : public engine::Component {
public:
    std::vector<engine::Color> color;
    float speed = 1.0f;

    // Run time.
    engine::Ref<engine::Text> label;
    engine::Ref<engine::Image> image;
    std::shared_ptr<engine::Material> material;
    /// The colour shown; carried over to the next activation.
    std::int32_t brinkIndex = 0;

protected:
    void OnEnable() override;

private:
    engine::Routine BlinkRoutine();

    engine::RoutineHandle blinkRoutine;
};

}  // namespace tovira
