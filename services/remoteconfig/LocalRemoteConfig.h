#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "services/remoteconfig/RemoteConfig.h"

namespace tovira::services {

/// The embedded remote configuration: always available, serving the defaults, overridden by
/// the values of a JSON file (`remote-config.json` in the data folder) when there is one, so
/// that a tester can publish a version. The file holds one object of keys to strings or
/// booleans; a file that cannot be read is one error in the log, and the defaults stay.
class LocalRemoteConfig final : public RemoteConfig {
public:
    static constexpr const char* FileName = "remote-config.json";
    /// Longer values are refused: no key of the game needs more.
    static constexpr std::size_t MaxValueLength = 2048;
    /// The most the file may hold: many keys of the longest value.
    static constexpr std::uintmax_t MaxFileBytes = 1u << 20;

    explicit LocalRemoteConfig(std::filesystem::path file);

    void CheckDependencies(Completion<bool> done) override;
    void SetDefaults(const std::map<std::string, std::string>& defaults, Done done) override;
    void Fetch(Done done) override;
    FetchStatus LastFetchStatus() const override { return status_; }
    void Activate() override;
    std::string GetString(const std::string& key) const override;
    bool GetBool(const std::string& key) const override;

    /// The values of a file's text, or nothing (one error naming `name` in the log); a key not
    /// among `defaults` (when there are any) is a warning.
    static std::optional<std::map<std::string, std::string>> Parse(
        const std::string& text, const std::string& name, const std::map<std::string, std::string>& defaults);

private:
    std::map<std::string, std::string> ReadFile() const;

    std::filesystem::path file_;
    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::string> fetched_;
    std::map<std::string, std::string> active_;
    FetchStatus status_ = FetchStatus::Pending;
};

}  // namespace tovira::services
