#pragma once

#include "game/core/CurrentImplementation.h"

namespace tovira {

/// Where the course's objects send the points the player earns by breaking them. The play's
/// display implements it.
class ScoreSink : public CurrentImplementation<ScoreSink> {
public:
    virtual void AddScore(int count) = 0;

protected:
    ~ScoreSink() = default;
};

}  // namespace tovira
