// Mutated remote configuration files: refused with one error, or values of the kinds and
// lengths the game reads.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fuzz/JsonMutator.h"
#include "fuzz/QuietStart.h"
#include "fuzz/TableErrors.h"
#include "services/remoteconfig/LocalRemoteConfig.h"

using tovira::services::LocalRemoteConfig;

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    // The four keys are those of the defaults below, so mutations keep landing on settings the
    // parser is told about.
    return tovira::fuzz::MutateJson(data, size, maxSize, seed,
                                    {"Tovira_current_version", "Tovira_require_force_update",
                                     "Tovira_store_url_android", "Tovira_reward_ad_off", "9.0", "true", ""});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tovira::fuzz::StartQuietly();
    static const std::map<std::string, std::string> defaults = {{"Tovira_current_version", "1.0"},
                                                                {"Tovira_require_force_update", "false"},
                                                                {"Tovira_store_url_android", ""},
                                                                {"Tovira_reward_ad_off", "false"}};
    // Made anew for each input and before the parse: it counts only errors logged while it lives,
    // and its count has to start at 0.
    tovira::fuzz::TableErrors errors;
    const auto values = LocalRemoteConfig::Parse(std::string(reinterpret_cast<const char*>(data), size),
                                                 "remote-config.json", defaults);
    // Comes before the early return so that both outcomes are held to the rule: a refusal must
    // have logged exactly one error, an accepted file none.
    errors.Check(!values);
    if (!values) return 0;
    // Covers the whole result, whether a value came from the input or from the defaults.
    for (const auto& [key, value] : *values)
        if (value.size() > LocalRemoteConfig::MaxValueLength) __builtin_trap();
    return 0;
}
