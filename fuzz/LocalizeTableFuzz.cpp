// Mutated localisation tables: refused with one error, or every text of every language read and
// formatted without a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/JsonMutator.h"
#include "fuzz/QuietStart.h"
#include "game/presentation/LocalizeManager.h"

using tovira::LocalizeManager;

// The words handed to the mutator are the row's field names and language codes along with pieces
// of placeholders, including a lone "{" that is opened and not closed.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return tovira::fuzz::MutateJson(
        data, size, maxSize, seed,
        {"key", "ja", "en", "zh_CN", "zh_TW", "ko", "id", "pt", "es", "{0}", "{1}", "{"});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tovira::fuzz::StartQuietly();
    auto list =
        LocalizeManager::Parse(std::string(reinterpret_cast<const char*>(data), size), "LocalizeData.json");
    if (!list) return 0;
    // Text and Format are static and take only a key, so the parsed list has to be put in use
    // before they are called.
    LocalizeManager::Use(*list);
    for (const auto& row : list->list) {
        for (int language = 0; language < 12; ++language)
            LocalizeManager::SelectLanguage(row, static_cast<engine::SystemLanguage>(language));
        LocalizeManager::Text(row.key);
        // The second argument looks like a placeholder itself and the third is empty.
        LocalizeManager::Format(row.key, {"1", "{0}", ""});
    }
    // One process runs many inputs, so the list must not carry over to the next.
    LocalizeManager::Reset();
    return 0;
}
