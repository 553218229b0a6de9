#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "services/core/Completion.h"

namespace tovira::services {

/// The remote configuration service: values by key that the publisher can change without an
/// update of the game, with defaults set by the game. Every completion is delivered on the
/// main thread, never inside the call (`CompleteOnMainThread`).
class RemoteConfig {
public:
    /// How a request ended.
    struct Outcome {
        bool isCompleted = true;
        bool isCanceled = false;
        bool isFaulted = false;
        bool Ok() const { return isCompleted && !isCanceled && !isFaulted; }
    };
    /// The state of the last fetch.
    enum class FetchStatus { Success, Failure, Pending };
    using Done = Completion<Outcome>;

    virtual ~RemoteConfig() = default;

    /// Checks (and, where it can, repairs) what the service needs on this machine;
    /// `done(available)`.
    virtual void CheckDependencies(Completion<bool> done) = 0;
    /// The values read until a fetch brings others.
    virtual void SetDefaults(const std::map<std::string, std::string>& defaults, Done done) = 0;
    /// Asks for the current values, never from a cache.
    virtual void Fetch(Done done) = 0;
    virtual FetchStatus LastFetchStatus() const = 0;
    /// Makes the fetched values the ones read.
    virtual void Activate() = 0;
    /// The value of `key` ("" when it has none).
    virtual std::string GetString(const std::string& key) const = 0;
    /// "true" (any case) or "1" read as true; everything else as false.
    virtual bool GetBool(const std::string& key) const = 0;

    /// The service the game uses: the one given to `Use`, else a null one (it logs once
    /// that nothing was wired; requests fault, values are empty).
    static RemoteConfig& Instance();
    static void Use(std::shared_ptr<RemoteConfig> service);

protected:
    static bool ReadsTrue(const std::string& value);
};

}  // namespace tovira::services
