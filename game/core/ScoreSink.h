#pragma once

#include <glm/vec3.hpp>

#include "game/core/CurrentImplementation.h"

namespace tovira {

/// Where the course's objects send the points the player earns by breaking them. The play's
/// display implements it.
class ScoreSink : public CurrentImplementation<ScoreSink> {
public:
    virtual void AddScore(int count) = 0;
    /// The same for something broken at `where` (world): a display may show the points there.
    virtual void AddScoreAt(int count, const glm::vec3& where) {
        (void)where;
        AddScore(count);
    }

protected:
    ~ScoreSink() = default;
};

}  // namespace tovira
