#pragma once

#include <map>
#include <memory>
#include <string>

namespace tovira::services {

/// The attribution analytics service: an event name with a map of texts.
/// Fire and forget: nothing is awaited and no failure comes back to the caller.
class Attribution {
public:
    using Values = std::map<std::string, std::string>;

    virtual ~Attribution() = default;
    /// Returns the id the event was given (empty when it went nowhere).
    virtual std::string TrackEvent(const std::string& name, const Values& values) = 0;

    /// The service the game uses: the one given to `Use`, else a null one that keeps
    /// nothing and logs once that nothing was wired.
    static Attribution& Instance();
    static void Use(std::shared_ptr<Attribution> service);
};

}  // namespace tovira::services
