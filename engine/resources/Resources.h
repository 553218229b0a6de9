#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"

namespace engine {

/// Text resources by name from the data folder ("LocalizeData" reads data/LocalizeData.json),
/// and JSON read into records.
class Resources {
public:
    /// The data folder: the one set here, else the application settings' environment variable,
    /// else `../share/<folder>/data` next to the program, else the source tree's data folder
    /// (for builds run in place).
    static std::filesystem::path DataDir();
    /// Sets the data folder for this run; nothing clears it, so the folder comes from the
    /// settings again.
    static void SetDataDir(std::optional<std::filesystem::path> dir);

    /// The path a resource name resolves to: "name.json", or "name" when only that exists.
    static std::filesystem::path PathOf(const std::string& name);
    /// The text of a resource, or nothing (with one error naming the path) when it is missing.
    static std::optional<std::string> LoadText(const std::string& name);

    /// Reads a resource into a record with nlohmann-json's `from_json`. On failure logs one
    /// error that names the file and the field ("course.json: /tracks/2/weight: type must be
    /// number, but is string") and returns nothing.
    template <class T>
    static std::optional<T> LoadJson(const std::string& name) {
        auto text = LoadText(name);
        if (!text) return std::nullopt;
        return ParseJson<T>(*text, PathOf(name).filename().string());
    }

    /// As `LoadJson`, from text; `fileName` names it in the error.
    template <class T>
    static std::optional<T> ParseJson(const std::string& text, const std::string& fileName) {
        std::string error;
        try {
            return ParseStrict(text).get<T>();
        } catch (const std::exception& e) {
            error = DescribeJsonError(fileName, e);
        }
        Log::Error(error);
        return std::nullopt;
    }

    /// nlohmann-json's parse, refusing a key written twice in one object, which it would take
    /// silently with the last value: throws "/ships/0: key \"price\" is written twice".
    static nlohmann::json ParseStrict(const std::string& text);
    /// Throws naming the first key of `object` that is not `known`: a misspelt key would
    /// otherwise leave its value at the default without a word.
    static void RefuseUnknownKeys(const nlohmann::json& object,
                                  std::initializer_list<std::string_view> known);

    /// At most `max` bytes of `text` on one line (control characters escaped, "…" when cut): a
    /// table may hold a string of any length, and a message quotes only enough of it to find it.
    static std::string Excerpt(std::string_view text, std::size_t max);

    /// "file: /path/to/field: what is wrong", from an exception of nlohmann-json or of a
    /// record's own check: one line, short excerpts of what the table wrote.
    static std::string DescribeJsonError(const std::string& fileName, const std::exception& e);
};

}  // namespace engine
