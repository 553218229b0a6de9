#pragma once

#include "engine/render/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace tovira {

/// The boss's hit points as a bar under the BOSS pill: the fill's width follows what is left
/// of the boss on the course, and flashes light for a moment at every hit.
class BossHealthBar : public engine::Component {
public:
    /// Anchored at its left edge; its width is `fullWidth` at full hit points.
    engine::Ref<engine::RectTransform> fill;
    engine::Ref<engine::Image> fillImage;
    float fullWidth = 280.0f;
    engine::Color colour{1.0f, 0.3f, 0.2f, 1.0f};
    engine::Color flashColour{1.0f, 0.95f, 0.8f, 1.0f};
    float flashSeconds = 0.12f;

    /// What is left of the boss now, 0 to 1; 0 with no boss on the course.
    float Fraction() const { return fraction; }

protected:
    void OnUpdate() override;

private:
    float fraction = 0.0f;
    int lastHp = -1;
    float flashLeft = 0.0f;
};

}  // namespace tovira
