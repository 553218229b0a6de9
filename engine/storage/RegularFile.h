#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine {

/// How a file from outside the program may be read: the most it may hold, whether it must be
/// text (no NUL byte), and the folder a link in its place may not lead out of.
struct FileLimits {
    explicit FileLimits(std::uintmax_t max, bool isText = true, std::filesystem::path inside = {})
        : maxBytes(max), text(isText), folder(std::move(inside)) {}
    std::uintmax_t maxBytes;
    bool text;
    std::filesystem::path folder;  // empty: a link may lead anywhere
};

/// What `ReadRegularFile` found: the text, or nothing with `error` saying why ("is a FIFO, not
/// a file"), or nothing with no error when there is no such file.
struct FileRead {
    std::optional<std::string> text;
    std::string error;
    bool Missing() const { return !text && error.empty(); }
};

/// Reads `path` whole when it is a regular file within `limits`. Checked before it is opened,
/// and again on the open descriptor: a FIFO would block the open, a device or a sparse file
/// would fill the memory.
FileRead ReadRegularFile(const std::filesystem::path& path, const FileLimits& limits);

/// "" when `path` is missing or a regular file (a link to one inside `folder` when `folder` is
/// given), else why it may not be used: "is a folder, not a file", "is a link out of …".
std::string RefuseIrregular(const std::filesystem::path& path, const std::filesystem::path& folder = {});

/// "1.5 MB", "64 KB", "12 bytes": a size as a person reads it.
std::string ShowSize(std::uintmax_t bytes);

}  // namespace engine
