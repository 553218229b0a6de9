/*
 * Moves play records between memory and files, and keeps the best play in the data folder. Reading
 * checks the kind and size of a file before loading and parsing it, and puts the path in front of
 * whatever went wrong. `OfferBestPlay` joins both directions: it reads the kept record, compares
 * scores and then replaces the file or leaves it.
 */
#include "app/tovira/PlayRecordFiles.h"

#include <stdlib.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "app/tovira/Session.h"
#include "engine/app/Log.h"
#include "engine/storage/AtomicFile.h"

namespace tovira::app {

std::optional<PlayRecord> ReadRecordFile(const std::filesystem::path& path, std::string& error) {
    std::error_code ec;
    // Does not follow a link, so a link shows up as one and fails the regular file test below;
    // `status` would report its target instead.
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = path.string() + ": no such file";
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = path.string() +
                ": not a regular file (a play record is a plain file, not a link, pipe or device)";
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, ec);
    // Tested before the file is opened, so a huge one is turned away without being loaded. Exactly
    // `MaxBytes` still passes.
    if (ec || size > PlayRecord::MaxBytes) {
        error = path.string() + ": larger than a play record can be (" +
                std::to_string(PlayRecord::MaxBytes) + " bytes)";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a file that could not be opened. An empty file sets the failure on `text`, not on
    // `in`, so it goes on to `Parse` as an empty string.
    if (!in && !in.eof()) {
        error = path.string() + ": cannot be read";
        return std::nullopt;
    }
    std::optional<PlayRecord> record = PlayRecord::Parse(text.str(), error);
    if (!record) error = path.string() + ": " + error;
    return record;
}

bool WriteRecordFile(const std::filesystem::path& path, const PlayRecord& record, std::string& error) {
    return engine::AtomicFile::WriteWhole(path, record.Write(), error);
}

bool WriteRunRecord(const std::filesystem::path& path, const Session& session) {
    std::optional<PlayRecord> record = session.LastRecord();
    if (!record) {
        std::cerr << "tovira: --record " << path.string() << ": the run played no play to record\n";
        return false;
    }
    std::string error;
    if (WriteRecordFile(path, *record, error)) return true;
    std::cerr << "tovira: --record: " << error << "\n";
    return false;
}

ReplayFolder::ReplayFolder(bool wanted) {
    if (!wanted) return;
    std::string tmpl = (std::filesystem::temp_directory_path() / "tovira-replay-XXXXXX").string();
    // `mkdtemp` replaces the X's inside the string itself, hence the writable buffer. On failure
    // `path_` stays empty.
    if (::mkdtemp(tmpl.data())) path_ = tmpl;
}

ReplayFolder::~ReplayFolder() {
    std::error_code ec;
    // The error code overload keeps a failed removal from throwing out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::filesystem::path BestPlayPath(const std::filesystem::path& dataDir) {
    return dataDir / "best-play.tovira";
}

void OfferBestPlay(const std::filesystem::path& dataDir, const PlayRecord& record) {
    if (record.score <= 0) return;
    const std::filesystem::path path = BestPlayPath(dataDir);
    std::string error;
    // A tie keeps the old record: with 500 kept, another 500 changes nothing and 501 replaces it.
    if (std::optional<PlayRecord> kept = ReadRecordFile(path, error); kept && kept->score >= record.score)
        return;
    if (!WriteRecordFile(path, record, error))
        engine::Log::Warning("the record of the best play could not be kept: " + error);
}

}  // namespace tovira::app
