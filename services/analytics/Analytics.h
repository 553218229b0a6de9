#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tovira::services {

/// The analytics event service: an event name and at most one whole-number parameter.
/// Fire and forget: nothing is awaited and no failure comes back to the caller.
class Analytics {
public:
    struct Parameter {
        std::string key;
        std::int64_t value = 0;
    };

    virtual ~Analytics() = default;
    /// Returns the id the event was given (empty when it went nowhere).
    virtual std::string LogEvent(const std::string& name, const std::optional<Parameter>& parameter) = 0;

    /// The service the game uses: the one given to `Use`, else a null one that keeps
    /// nothing and logs once that nothing was wired.
    static Analytics& Instance();
    static void Use(std::shared_ptr<Analytics> service);
};

}  // namespace tovira::services
