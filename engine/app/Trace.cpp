/*
 * Appends JSON lines to one process-wide atomic file, which `Open` starts and `Close` commits.
 * Writing while no trace is open does nothing, so callers need not check first.
 */
#include "engine/app/Trace.h"

#include "engine/app/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
AtomicFile& File() {
    static AtomicFile file;
    return file;
}
}  // namespace

bool Trace::Open(const std::string& path) {
    // Commits a trace that is still open before the shared file takes the new path.
    Close();
    std::string error;
    if (!File().Open(path, error)) {
        Log::Error("Trace file " + error + "; the run goes on without a trace");
        return false;
    }
    return true;
}

bool Trace::Close(std::string& error) {
    if (!File().IsOpen()) return true;
    return File().Commit(error);
}

void Trace::Close() {
    std::string error;
    if (!Close(error)) Log::Error("Trace file " + error);
}

bool Trace::IsOpen() { return File().IsOpen(); }

void Trace::Write(const std::string& event, const nlohmann::json& fields) {
    if (!File().IsOpen()) return;
    // The ordered type keeps insertion order, so "t" and "event" lead the line; a field with
    // either name replaces that value in place.
    nlohmann::ordered_json line;
    line["t"] = Time::GameTime();
    line["event"] = event;
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    const std::string text = line.dump() + "\n";
    File().Write(text, /*flush=*/true);
}

}  // namespace engine
