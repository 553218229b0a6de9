#include "engine/app/Trace.h"

#include "engine/app/Log.h"
#include "engine/time/Time.h"

namespace engine {
namespace {
std::FILE*& File() {
    static std::FILE* file = nullptr;
    return file;
}
}  // namespace

bool Trace::Open(const std::string& path) {
    Close();
    File() = std::fopen(path.c_str(), "w");
    if (!File()) {
        Log::Error("Trace file " + path + " cannot be written; the run goes on without a trace");
        return false;
    }
    return true;
}

void Trace::Close() {
    if (File()) std::fclose(File());
    File() = nullptr;
}

bool Trace::IsOpen() { return File() != nullptr; }

void Trace::Write(const std::string& event, const nlohmann::json& fields) {
    if (!File()) return;
    nlohmann::ordered_json line;
    line["t"] = Time::GameTime();
    line["event"] = event;
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    const std::string text = line.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), File());
    std::fflush(File());
}

}  // namespace engine
