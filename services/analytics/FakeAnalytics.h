/*
 * Records each logged event in a public list and answers with a predictable id, so that a test can
 * check both.
 */
#pragma once

#include <string>
#include <vector>

#include "services/analytics/Analytics.h"

namespace tovira::services {

/// Keeps what was logged, in order, for tests.
class FakeAnalytics final : public Analytics {
public:
    struct Logged {
        std::string name;
        std::optional<Parameter> parameter;
    };
    std::string LogEvent(const std::string& name, const std::optional<Parameter>& parameter) override {
        logged.push_back({name, parameter});
        // Numbered after the push, so the first event gets fake-analytics-1.
        return "fake-analytics-" + std::to_string(logged.size());
    }
    std::vector<Logged> logged;
};

}  // namespace tovira::services
