// Mutated house-ad tables: refused with one error, or ad units, timings and promotions within
// the limits the ads rely on.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/JsonMutator.h"
#include "fuzz/QuietStart.h"
#include "fuzz/TableErrors.h"
#include "services/advertising/HouseAds.h"

using tovira::services::HouseAdConfig;

// Each input takes two steps: the mutator edits one to three values of a JSON table, drawing
// string values and key suffixes from the word list, and the test function parses the result and
// checks what comes back. A broken limit ends in a trap, which libFuzzer reports as a crash with
// the input that caused it.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return tovira::fuzz::MutateJson(
        data, size, maxSize, seed,
        {"bannerUnitId", "interstitialUnitId", "rewardUnitId", "setCoppa", "rewardSeconds", "loadSeconds",
         "slowLoadSeconds", "promotions", "title", "text", "colour", "#00ff00", "unit/1", ""});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tovira::fuzz::StartQuietly();
    std::string error;
    const auto config =
        HouseAdConfig::Parse(std::string(reinterpret_cast<const char*>(data), size), "ads.json", error);
    if (!config) {
        // A refusal needs a message of 1 to 600 bytes on a single line.
        if (error.empty() || error.size() > 600 || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    if (config->bannerUnitId.empty() || config->interstitialUnitId.empty() || config->rewardUnitId.size() < 2)
        __builtin_trap();
    // The finiteness test has to be there: NaN compares false with both bounds and would pass
    // them.
    for (const double seconds : {config->rewardSeconds, config->loadSeconds, config->slowLoadSeconds})
        if (!std::isfinite(seconds) || seconds < 0.0 || seconds > 120.0) __builtin_trap();
    if (config->promotions.empty() || config->promotions.size() > 50) __builtin_trap();
    // Sizes are in bytes, not characters; a title is required, while the text may be empty.
    for (const auto& promotion : config->promotions)
        if (promotion.title.empty() || promotion.title.size() > 200 || promotion.text.size() > 200)
            __builtin_trap();
    return 0;
}
