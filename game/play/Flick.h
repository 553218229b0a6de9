#pragma once

#include <glm/vec2.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"

namespace tovira {

/// Turns a drag of the primary pointer into one of four direction events, while the finger
/// is still down, at most once per touch. A plain tap does nothing.
class Flick : public engine::Component {
public:
    enum class FlickMode { All = 0, LeftAndRightOnly = 1, UpAndDownOnly = 2 };
    enum class TouchMode { READY = 0, DOWN = 1, UP_WAIT = 2 };

    engine::Event<> Up;
    engine::Event<> Down;
    engine::Event<> Left;
    engine::Event<> Right;

    FlickMode flickMode = FlickMode::All;
    /// Screen pixels the pointer must travel along the tested axis, strictly more.
    int moveDistance = 30;
    glm::vec2 touchStartPos{0.0f};
    glm::vec2 touchEndPos{0.0f};
    TouchMode touchMode = TouchMode::READY;

protected:
    void OnUpdate() override;

private:
    bool TestDirection();
};

}  // namespace tovira
