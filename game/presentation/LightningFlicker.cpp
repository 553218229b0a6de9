/*
 * Derives the overlay's and the bolt's colour from the time since activation: OnEnable restarts
 * the clock and moves the bolt, and each update applies Brightness again.
 */
#include "game/presentation/LightningFlicker.h"

#include <cmath>

#include "engine/time/Time.h"
#include "game/core/Utility.h"

namespace tovira {

float LightningFlicker::Brightness(float t) {
    if (t < 0.0f) return 0.0f;
    if (t < 0.07f) return 1.0f;
    if (t < 0.15f) return 0.25f;
    if (t < 0.24f) return 0.9f;
    // Starts at the 0.9 of the second flash, so there is no jump; at 0.44 s it is 0.9 · e^-1,
    // about 0.33.
    return 0.9f * std::exp(-(t - 0.24f) * 5.0f);
}

void LightningFlicker::OnEnable() {
    elapsed = 0.0f;
    if (auto* b = bolt.Get()) {
        glm::vec3 p = b->GetTransform().LocalPosition();
        p.x = Utility::Random(-boltRange, boltRange);
        b->GetTransform().SetLocalPosition(p);
    }
    Apply();
}

void LightningFlicker::OnUpdate() {
    elapsed += engine::Time::FrameTime();
    Apply();
}

void LightningFlicker::Apply() {
    const float k = Brightness(elapsed);
    if (overlay) overlay->color = engine::Color(glm::vec3(overlayColor) * k, overlayColor.a * k);
    // The bolt stays opaque down to a brightness of 0.3 and then fades in proportion: 0.25 gives
    // an alpha of about 0.83.
    if (auto* b = bolt.Get()) b->color = engine::Color(1.0f, 1.0f, 1.0f, k > 0.3f ? 1.0f : k / 0.3f);
}

}  // namespace tovira
