#pragma once

#include <string>
#include <string_view>

namespace engine {

/// A device language, as the platform names it. `Unknown` is the value for a language the
/// platform cannot name.
enum class SystemLanguage {
    Unknown,
    Japanese,
    English,
    ChineseSimplified,
    ChineseTraditional,
    Korean,
    Indonesian,
    Portuguese,
    Spanish,
    French,
    German,
    Italian,
    Russian,
    Thai,
    Vietnamese,
};

/// Reads a language from a locale name or code: "ja", "ja_JP.UTF-8", "zh_TW", "en-US", "C".
/// "C" and "POSIX" read as English; anything unrecognised as `Unknown`.
SystemLanguage LanguageFromLocale(std::string_view locale);
/// The short code of a language ("ja", "en", "zh_CN", …), or "unknown".
std::string LanguageCode(SystemLanguage language);
/// The language's English name ("Japanese"), as analytics and debug lists show it.
std::string LanguageName(SystemLanguage language);

}  // namespace engine
