#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/app/SystemLanguage.h"

namespace tovira {

/// Every text the player reads, by key, from the table "LocalizeData" (one row per key, one
/// column per language), loaded at the first lookup and kept for the run. The language is
/// `GameData::Language`; an empty cell, or a language without a column, reads the English one.
class LocalizeManager {
public:
    struct LocalizeData {
        std::string key;
        std::string ja, en, zh_CN, zh_TW, ko, id, pt, es;
    };
    struct LocalizeDataList {
        std::vector<LocalizeData> list;
    };

    /// The current language's text of the first row with `key`; nothing when no row has it.
    static std::optional<std::string> GetLocalizeText(const std::string& key);
    /// As `GetLocalizeText`, with the key itself standing in for a missing row, so that a
    /// missing row shows on screen instead of an empty label.
    static std::string Text(const std::string& key);
    /// `Text(key)` with "{0}", "{1}", … replaced by `args`.
    static std::string Format(const std::string& key, const std::vector<std::string>& args);
    /// The device's language (or the one the command line gave) while none is chosen yet:
    /// whatever screen comes first calls it before it shows a text.
    static void ChooseLanguage();
    /// The language to show: the command line's for this run, else the one saved in the
    /// settings (`SaveData::Language`), else the device's.
    static engine::SystemLanguage ChosenLanguage();

    /// The text of one row in `language`, falling back to English for an empty cell.
    static const std::string& SelectLanguage(const LocalizeData& data, engine::SystemLanguage language);
    /// Parses a table (the resource's text); nothing, with one error naming `fileName`, the
    /// row and the member, when it is not an array of rows of strings.
    static std::optional<LocalizeDataList> Parse(const std::string& text, const std::string& fileName);

    /// Uses `list` instead of the resource (tests); `Reset` forgets it.
    static void Use(LocalizeDataList list);
    static void Reset();

private:
    static const LocalizeDataList& Data();
    static inline std::optional<LocalizeDataList> localizeDataList;
};

}  // namespace tovira
