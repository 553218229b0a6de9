#pragma once

#include "engine/scene/Component.h"

namespace tovira {

/// Marks an object placed on the course, so that the run can count what the play did to
/// the course: when it goes, it counts as destroyed unless it had fallen behind the ship
/// (the clearing boundary removes those).
class CourseObject : public engine::Component {
public:
    /// How far behind the ship an object must be to count as cleared rather than destroyed.
    static constexpr float ClearedBehind = 1.5f;

protected:
    void OnDestroy() override;
};

}  // namespace tovira
