#pragma once

#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/Key.h"

namespace engine {

/// A script of timed pointer and key events for headless runs and tests.
///
/// One event per line, `<seconds> <verb> [arguments]`, times in real seconds from the start,
/// positions in screen pixels with y upwards; `#` starts a comment:
///
///     0.5  down 270 480      # pointer pressed at (270, 480)
///     0.55 move 340 480
///     0.6  up
///     1.0  key right         # pressed this frame, released the next
///     2.0  keydown space
///     2.5  keyup space
///     3.0  back              # the Back key
///     4.0  flick left        # a quick drag of 80 pixels from the screen centre
class InputScript {
public:
    /// A script past these is refused: no run needs more, and reading on would eat memory.
    static constexpr std::size_t MaxBytes = 16 * 1024 * 1024;
    static constexpr std::size_t MaxLineLength = 4096;
    /// Times are seconds from 0 to this; positions pixels within ± `MaxCoordinate`.
    static constexpr double MaxTime = 1e6;
    static constexpr float MaxCoordinate = 1e5f;

    struct Event {
        enum class Kind { Down, Move, Up, Key, KeyDown, KeyUp };
        double time = 0.0;
        Kind kind = Kind::Down;
        glm::vec2 position{0.0f};
        Key key = Key::Space;
        int line = 0;
    };

    /// Parses a script; a UTF-8 byte-order mark at its start is skipped. On failure returns
    /// nothing and sets `error` to "<name>:<line>: <what is wrong>", the script's own text in
    /// it with control characters and bytes that are not UTF-8 escaped.
    static std::optional<InputScript> Parse(const std::string& text, const std::string& name,
                                            std::string& error);
    static std::optional<InputScript> Load(const std::string& path, std::string& error);

    /// Feeds `Input` with every event due at or before `time` that was not fed yet.
    void FeedUntil(double time);
    bool Finished() const { return next_ >= events_.size() && pendingUps_.empty(); }
    const std::vector<Event>& Events() const { return events_; }

private:
    std::vector<Event> events_;
    std::size_t next_ = 0;
    std::vector<Key> pendingUps_;  // keys pressed with `key`, released on the next feed
};

}  // namespace engine
