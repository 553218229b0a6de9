/*
 * Looks up the game's texts by key in a table of rows, one column per language. `Data` loads the
 * table when it is first needed and keeps it; `GetLocalizeText` finds the row and `SelectLanguage`
 * its cell, while `Text` and `Format` build on that for callers. The language is read from
 * `GameData::Language` at each lookup, so `ChooseLanguage` should run before texts are fetched;
 * while it is unknown they come out in English. A table with one bad cell is refused as a whole.
 */
#include "game/presentation/LocalizeManager.h"

#include <nlohmann/json.hpp>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/resources/Resources.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"

namespace tovira {
namespace {

// A cell is a short label or sentence; anything longer is a damaged table.
constexpr std::size_t MaxCellLength = 2000;

// Returns a pointer into `row` for `Parse` to write through, or null for an unknown column. Names
// must match exactly, case included. A new language needs its line here and its case in
// `SelectLanguage`, or its cells are refused or not shown.
std::string* Column(LocalizeManager::LocalizeData& row, const std::string& name) {
    if (name == "ja") return &row.ja;
    if (name == "en") return &row.en;
    if (name == "zh_CN") return &row.zh_CN;
    if (name == "zh_TW") return &row.zh_TW;
    if (name == "ko") return &row.ko;
    if (name == "id") return &row.id;
    if (name == "pt") return &row.pt;
    if (name == "es") return &row.es;
    return nullptr;
}

}  // namespace

std::optional<LocalizeManager::LocalizeDataList> LocalizeManager::Parse(const std::string& text,
                                                                        const std::string& fileName) {
    // `where` is the path inside the document: a bad English cell in the fourth row is reported at
    // "/3/en".
    auto fail = [&](const std::string& where, const std::string& what) {
        engine::Log::Error(fileName + ": " + where + ": " + what + "; the texts fall back to their keys");
        return std::nullopt;
    };
    nlohmann::json doc;
    try {
        doc = engine::Resources::ParseStrict(text);
    } catch (const std::exception& e) {
        engine::Log::Error(engine::Resources::DescribeJsonError(fileName, e) +
                           "; the texts fall back to their keys");
        return std::nullopt;
    }
    if (!doc.is_array()) return fail("/", "must be an array of rows");
    LocalizeDataList out;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const nlohmann::json& row = doc[i];
        const std::string where = "/" + std::to_string(i);
        if (!row.is_object()) return fail(where, "a row must be an object");
        // Columns the row does not have stay empty, which `SelectLanguage` later covers with the
        // English text.
        LocalizeData data;
        for (auto it = row.begin(); it != row.end(); ++it) {
            const std::string field = where + "/" + engine::Resources::Excerpt(it.key(), 40);
            if (!it.value().is_string()) return fail(field, "must be a string");
            const std::string& value = it.value().get_ref<const std::string&>();
            // The limit counts bytes, not characters: at three bytes each in UTF-8, 666 Japanese
            // characters still fit.
            if (value.size() > MaxCellLength)
                return fail(field, "longer than " + std::to_string(MaxCellLength) + " bytes");
            if (it.key() == "key") {
                data.key = value;
            } else if (std::string* cell = Column(data, it.key())) {
                *cell = value;
            } else {
                return fail(field, "unknown language column (ja, en, zh_CN, zh_TW, ko, id, pt, es)");
            }
        }
        // Checked after all columns are read, since the key may stand anywhere in the row.
        if (data.key.empty()) return fail(where + "/key", "every row needs a non-empty key");
        out.list.push_back(std::move(data));
    }
    return out;
}

const LocalizeManager::LocalizeDataList& LocalizeManager::Data() {
    if (!localizeDataList) {
        std::optional<std::string> text = engine::Resources::LoadText("LocalizeData");
        std::optional<LocalizeDataList> parsed;
        if (text) parsed = Parse(*text, engine::Resources::PathOf("LocalizeData").filename().string());
        // A failed load is kept as an empty table, so the file is not read again, nor its error
        // logged again, at every lookup.
        localizeDataList = parsed ? std::move(*parsed) : LocalizeDataList{};
    }
    return *localizeDataList;
}

const std::string& LocalizeManager::SelectLanguage(const LocalizeData& data,
                                                   engine::SystemLanguage language) {
    const std::string* cell = nullptr;
    switch (language) {
        case engine::SystemLanguage::Japanese:
            cell = &data.ja;
            break;
        case engine::SystemLanguage::ChineseSimplified:
            cell = &data.zh_CN;
            break;
        case engine::SystemLanguage::ChineseTraditional:
            cell = &data.zh_TW;
            break;
        case engine::SystemLanguage::Korean:
            cell = &data.ko;
            break;
        case engine::SystemLanguage::Indonesian:
            cell = &data.id;
            break;
        case engine::SystemLanguage::Portuguese:
            cell = &data.pt;
            break;
        case engine::SystemLanguage::Spanish:
            cell = &data.es;
            break;
        default:
            cell = &data.en;
            break;
    }
    // The English text may be empty as well; the result is then an empty string, not the key,
    // because the row was found.
    return cell->empty() ? data.en : *cell;
}

std::optional<std::string> LocalizeManager::GetLocalizeText(const std::string& key) {
    // Rows are searched from the top, so of two rows with the same key the first one counts.
    for (const LocalizeData& row : Data().list)
        if (row.key == key) return SelectLanguage(row, GameData::Language);
    return std::nullopt;
}

std::string LocalizeManager::Text(const std::string& key) { return GetLocalizeText(key).value_or(key); }

std::string LocalizeManager::Format(const std::string& key, const std::vector<std::string>& args) {
    std::string out = Text(key);
    // With "{0}/{1}" and the arguments 3 and 10 the result is "3/10". The search goes on behind
    // the inserted text, so an argument that contains its own mark cannot loop forever. A mark
    // without an argument stays as it is.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        for (std::size_t at = out.find(mark); at != std::string::npos;
             at = out.find(mark, at + args[i].size()))
            out.replace(at, mark.size(), args[i]);
    }
    return out;
}

void LocalizeManager::ChooseLanguage() {
    // A language already set is kept, so calling this again changes nothing.
    if (GameData::Language == engine::SystemLanguage::Unknown) GameData::Language = ChosenLanguage();
}

engine::SystemLanguage LocalizeManager::ChosenLanguage() {
    // A language given on the command line is for this run and wins over the saved choice.
    if (engine::Application::HasLanguageOverride()) return engine::Application::DeviceLanguage();
    const std::string saved = SaveData::Language();
    // A saved value that yields no known language is treated like an empty one: the device's
    // language is used.
    const engine::SystemLanguage chosen =
        saved.empty() ? engine::SystemLanguage::Unknown : engine::LanguageFromLocale(saved);
    return chosen == engine::SystemLanguage::Unknown ? engine::Application::DeviceLanguage() : chosen;
}

// Puts a table in place so that `Data` does not load one; `Reset` drops it and the next lookup
// loads the file. Both end the life of references taken from `Data` earlier.
void LocalizeManager::Use(LocalizeDataList list) { localizeDataList = std::move(list); }
void LocalizeManager::Reset() { localizeDataList.reset(); }

}  // namespace tovira
