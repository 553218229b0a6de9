/*
 * Owns the one current backend, a null one from the start so that `Backend` has something to
 * return. Each replacement destroys the previous backend, which ends references to it, and raises
 * the generation.
 */
#include "engine/audio/Audio.h"

#include "engine/app/Log.h"

namespace engine {
namespace {

struct AudioState {
    std::unique_ptr<AudioBackend> backend = std::make_unique<NullAudioBackend>();
    std::uint32_t generation = 1;
};

AudioState& State() {
    static AudioState state;
    return state;
}

}  // namespace

AudioBackend& Audio::Backend() { return *State().backend; }

void Audio::UseBackend(std::unique_ptr<AudioBackend> backend) {
    AudioState& s = State();
    s.backend = backend ? std::move(backend) : std::make_unique<NullAudioBackend>();
    ++s.generation;
    Log::Info(std::string("audio: playing through the ") + s.backend->Name() + " backend");
}

NullAudioBackend& Audio::UseNullBackend() {
    auto backend = std::make_unique<NullAudioBackend>();
    // Taken before the move: ownership passes on but the object stays put, so the reference holds
    // until the next replacement.
    NullAudioBackend& ref = *backend;
    UseBackend(std::move(backend));
    return ref;
}

std::uint32_t Audio::Generation() { return State().generation; }

}  // namespace engine
