#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace engine {

/// The run's trace: one JSON object per line, `{"t": game seconds, "event": name, …}`,
/// flushed as it is written so that a crash loses nothing (it is then found under the
/// temporary name beside the target). Written through `AtomicFile`: the target is replaced
/// only by `Close`. Off until `Open` is called.
class Trace {
public:
    static bool Open(const std::string& path);
    /// Ends the trace and puts it in place. False, with `error` set, when a write failed.
    static bool Close(std::string& error);
    static void Close();
    static bool IsOpen();
    /// Writes one line; `fields` (an object) adds its members after "t" and "event".
    static void Write(const std::string& event, const nlohmann::json& fields = nlohmann::json::object());
};

}  // namespace engine
