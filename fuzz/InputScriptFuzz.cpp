// Any bytes as an input script: parsed or refused with a message, never a crash or a hang, and
// a parsed script feeds every event in order.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    auto script =
        engine::InputScript::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt", error);
    if (!script) {
        if (error.empty()) __builtin_trap();
        // Refusals show the script's bytes escaped: nothing below a space may reach a terminal.
        for (const char c : error)
            if (static_cast<unsigned char>(c) < 0x20) __builtin_trap();
        return 0;
    }
    engine::Input::Reset();
    double t = 0.0;
    for (int frame = 0; frame < 100000 && !script->Finished() && script->Error().empty(); ++frame) {
        engine::Input::BeginFrame();
        t = script->Events().empty() ? t : script->Events().back().time * (frame + 1) / 50.0;
        script->FeedUntil(t + 1.0);
    }
    // A tap on a widget that is not there stops the script, with its error.
    if (!script->Finished() && script->Error().empty()) __builtin_trap();
    return 0;
}
