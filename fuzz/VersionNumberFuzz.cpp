// Any two strings as the installed and the published version: each reads as its number or as 0,
// the same as a plain reading of up to three dot-separated numbers of one or two digits, and the
// update notice never shows for a version at or past the published one.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/QuietStart.h"
#include "game/core/SaveData.h"
#include "game/screens/LogoScreen.h"

using tovira::LogoScreen;
using tovira::SaveData;

namespace {

// A second reading, by hand, to hold the parser to.
std::int32_t Expected(std::string_view text) {
    std::int32_t value = 0;
    std::int32_t weight = 10000;
    int parts = 0;
    size_t start = 0;
    while (true) {
        const size_t end = std::min(text.find('.', start), text.size());
        const std::string_view part = text.substr(start, end - start);
        if (++parts > 3 || part.empty() || part.size() > 2) return 0;
        std::int32_t number = 0;
        for (const char c : part) {
            if (c < '0' || c > '9') return 0;
            number = number * 10 + (c - '0');
        }
        value += weight * number;
        weight /= 100;
        if (end == text.size()) return value;
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tovira::fuzz::StartQuietly();
    if (size < 1) return 0;
    const bool force = data[0] & 1;
    const bool turnedOff = data[0] & 2;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t cut = text.find('\n');
    const std::string installed = text.substr(0, cut);
    const std::string remote = cut == std::string::npos ? std::string() : text.substr(cut + 1);

    const std::int32_t a = LogoScreen::GetVersionNum(installed);
    const std::int32_t b = LogoScreen::GetVersionNum(remote);
    if (a != Expected(installed) || b != Expected(remote)) __builtin_trap();
    if (a < 0 || a > 999999 || b < 0 || b > 999999) __builtin_trap();

    SaveData::SetRemoteConfigCurrentVersion(remote);
    SaveData::SetRemoteConfigRequireForceUpdate(force);
    SaveData::SetAppUpdateNotificationOffVersion(turnedOff ? remote : std::string());
    const bool due = LogoScreen::CheckAppUpdate(installed);
    if (due && (remote.empty() || remote == installed)) __builtin_trap();
    if (due && a != 0 && b != 0 && a >= b) __builtin_trap();
    if (due && !force && turnedOff) __builtin_trap();
    // A published version past the installed one is always told when it is required.
    if (!due && force && a != 0 && b > a) __builtin_trap();
    return 0;
}
