/*
 * Records tracked events in a public list for tests to read, and derives each returned id from the
 * length of that list.
 */
#pragma once

#include <string>
#include <vector>

#include "services/attribution/Attribution.h"

namespace tovira::services {

/// Keeps what was tracked, in order, for tests.
class FakeAttribution final : public Attribution {
public:
    struct Tracked {
        std::string name;
        Values values;
    };
    std::string TrackEvent(const std::string& name, const Values& values) override {
        tracked.push_back({name, values});
        // Counted after the push, so the first id ends in 1.
        return "fake-attribution-" + std::to_string(tracked.size());
    }
    std::vector<Tracked> tracked;
};

}  // namespace tovira::services
