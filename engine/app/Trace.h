#pragma once

#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

namespace engine {

/// The run's trace: one JSON object per line, `{"t": game seconds, "event": name, …}`,
/// flushed as it is written so that a crash loses nothing. Off until `Open` is called.
class Trace {
public:
    static bool Open(const std::string& path);
    static void Close();
    static bool IsOpen();
    /// Writes one line; `fields` (an object) adds its members after "t" and "event".
    static void Write(const std::string& event, const nlohmann::json& fields = nlohmann::json::object());
};

}  // namespace engine
