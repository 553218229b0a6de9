#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/NullAudioBackend.h"

namespace engine {

/// The backend that the sound sources play through. A `NullAudioBackend` until the program
/// chooses another at start (the window program the SDL one; headless runs keep the null one).
class Audio {
public:
    static AudioBackend& Backend();
    /// Replaces the backend; its voices end with it, and each source makes itself a new voice
    /// on the next one when next used. Null puts a fresh null backend in.
    static void UseBackend(std::unique_ptr<AudioBackend> backend);
    /// Puts a fresh null backend in and returns it (tests read its requests).
    static NullAudioBackend& UseNullBackend();
    /// Changes with every `UseBackend`: a voice made under another generation is gone.
    static std::uint32_t Generation();
};

}  // namespace engine
