#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "game/play/PlayRecord.h"

namespace tovira::app {

/// The record in the file at `path`: a regular file (no device, pipe or link), at most
/// `PlayRecord::MaxBytes`; nothing with `error` naming the file and the damage.
std::optional<PlayRecord> ReadRecordFile(const std::filesystem::path& path, std::string& error);
/// Writes `record` whole or not at all.
bool WriteRecordFile(const std::filesystem::path& path, const PlayRecord& record, std::string& error);

class Session;
/// Writes the record of `session`'s last play to `path` (--record); says why not on standard
/// error.
bool WriteRunRecord(const std::filesystem::path& path, const Session& session);

/// A fresh folder for the services of a replay run, removed with this object; none when not
/// `wanted`.
class ReplayFolder {
public:
    explicit ReplayFolder(bool wanted);
    ~ReplayFolder();
    ReplayFolder(const ReplayFolder&) = delete;
    ReplayFolder& operator=(const ReplayFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

/// Where the player's best play is kept in the data folder.
std::filesystem::path BestPlayPath(const std::filesystem::path& dataDir);
/// Keeps `record` as the player's best play when it shows a higher score than the one kept
/// (or none is kept, or the kept one cannot be read). Says so in the log when it cannot.
void OfferBestPlay(const std::filesystem::path& dataDir, const PlayRecord& record);

}  // namespace tovira::app
