#pragma once

#include "engine/scene/Component.h"

namespace tovira {

/// Turns a loading indicator one step (45 degrees clockwise) every `rollSpeed` seconds; at
/// most one step a frame, the remainder carried over.
class LoadingRoll : public engine::Component {
public:
    float rollSpeed = 0.1f;
    float counter = 0.0f;

protected:
    void OnUpdate() override;
};

}  // namespace tovira
