/*
 * Converts between locale text, language values and their codes and names through one constant
 * table. Reading a locale normalises the text, settles the C locale and Chinese by special cases,
 * and looks up the rest by its two-letter language. The reverse functions scan the same table by
 * enum value and fall back to a fixed "unknown" text when no row matches.
 */
#include "engine/app/SystemLanguage.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine {
namespace {

struct LanguageRow {
    SystemLanguage language;
    const char* code;
    const char* name;
};

// Locale lookup uses the first two letters of `code`, so a new row needs a two-letter language
// there. The two Chinese rows share "zh" and cannot be told apart that way.
constexpr std::array kLanguages{
    LanguageRow{SystemLanguage::Japanese, "ja", "Japanese"},
    LanguageRow{SystemLanguage::English, "en", "English"},
    LanguageRow{SystemLanguage::ChineseSimplified, "zh_CN", "ChineseSimplified"},
    LanguageRow{SystemLanguage::ChineseTraditional, "zh_TW", "ChineseTraditional"},
    LanguageRow{SystemLanguage::Korean, "ko", "Korean"},
    LanguageRow{SystemLanguage::Indonesian, "id", "Indonesian"},
    LanguageRow{SystemLanguage::Portuguese, "pt", "Portuguese"},
    LanguageRow{SystemLanguage::Spanish, "es", "Spanish"},
    LanguageRow{SystemLanguage::French, "fr", "French"},
    LanguageRow{SystemLanguage::German, "de", "German"},
    LanguageRow{SystemLanguage::Italian, "it", "Italian"},
    LanguageRow{SystemLanguage::Russian, "ru", "Russian"},
    LanguageRow{SystemLanguage::Thai, "th", "Thai"},
    LanguageRow{SystemLanguage::Vietnamese, "vi", "Vietnamese"},
};

std::string Lower(std::string_view s) {
    std::string out(s);
    // The parameter is unsigned because `tolower` is undefined for negative character values.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

}  // namespace

SystemLanguage LanguageFromLocale(std::string_view locale) {
    // Drop the encoding and modifier ("ja_JP.UTF-8@x" -> "ja_jp"), and accept '-' for '_'.
    std::string s = Lower(locale.substr(0, locale.find_first_of(".@")));
    std::replace(s.begin(), s.end(), '-', '_');
    // The encoding is already gone, so "C.UTF-8" reads as English too.
    if (s == "c" || s == "posix") return SystemLanguage::English;
    // "en-US" has become "en_us" by now and splits into "en" and "us"; a plain "ja" has an empty
    // region.
    const std::string lang = s.substr(0, s.find('_'));
    const std::string region = s.find('_') == std::string::npos ? "" : s.substr(s.find('_') + 1);
    // Must come before the table scan, which would return the first "zh" row for every region.
    // "zh_HK" gives Traditional; "zh" alone gives Simplified.
    if (lang == "zh") {
        if (region == "tw" || region == "hk" || region == "mo" || region == "hant")
            return SystemLanguage::ChineseTraditional;
        return SystemLanguage::ChineseSimplified;
    }
    for (const auto& row : kLanguages) {
        if (Lower(row.code).substr(0, 2) == lang && lang.size() == 2) return row.language;
    }
    // Reached by an empty locale and by three-letter languages, which equal no two-letter prefix.
    return SystemLanguage::Unknown;
}

std::string LanguageCode(SystemLanguage language) {
    for (const auto& row : kLanguages)
        if (row.language == language) return row.code;
    return "unknown";
}

std::string LanguageName(SystemLanguage language) {
    for (const auto& row : kLanguages)
        if (row.language == language) return row.name;
    return "Unknown";
}

}  // namespace engine
