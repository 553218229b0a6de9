#pragma once

#include <filesystem>
#include <optional>
#include <string>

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
            return nlohmann::json::parse(text).get<T>();
        } catch (const nlohmann::json::exception& e) {
            error = DescribeJsonError(fileName, e);
        } catch (const std::exception& e) {
            error = fileName + ": " + e.what();
        }
        Log::Error(error);
        return std::nullopt;
    }

    /// "file: /path/to/field: what is wrong", from an exception of nlohmann-json.
    static std::string DescribeJsonError(const std::string& fileName, const std::exception& e);
};

}  // namespace engine
