// Any bytes as a play record: refused with a reason, or read into a record that writes back to a
// text read as the same record, with every value in its range.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/play/PlayRecord.h"

using tovira::PlayRecord;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto record = PlayRecord::Parse(text, error);
    if (!record) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (record->ticks > PlayRecord::MaxTicks || record->inputs.size() > PlayRecord::MaxInputs)
        __builtin_trap();
    std::uint32_t last = 1;
    for (const auto& input : record->inputs) {
        if (input.tick < last || input.tick > record->ticks) __builtin_trap();
        last = input.tick;
    }
    const std::string written = record->Write();
    const auto again = PlayRecord::Parse(written, error);
    if (!again || !(*again == *record) || again->Write() != written) __builtin_trap();
    return 0;
}
