#pragma once

#include <functional>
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
///     5.0  tap StartButton   # pressed at the centre of the visible widget of that name,
///                            # released the next frame
class InputScript {
public:
    /// A script past these is refused: no run needs more, and reading on would eat memory.
    static constexpr std::size_t MaxBytes = 16 * 1024 * 1024;
    static constexpr std::size_t MaxLineLength = 4096;
    /// Times are seconds from 0 to this; positions pixels within ± `MaxCoordinate`.
    static constexpr double MaxTime = 1e6;
    static constexpr float MaxCoordinate = 1e5f;
    /// Where the named widget's centre is on screen, or nothing when no visible widget has
    /// that name.
    using WidgetLocator = std::function<std::optional<glm::vec2>(const std::string& name)>;

    struct Event {
        enum class Kind { Down, Move, Up, Key, KeyDown, KeyUp, Tap };
        double time = 0.0;
        Kind kind = Kind::Down;
        glm::vec2 position{0.0f};
        Key key = Key::Space;
        int line = 0;
        std::string widget;  // Tap
    };

    /// Parses a script; a UTF-8 byte-order mark at its start is skipped. On failure returns
    /// nothing and sets `error` to "<name>:<line>: <what is wrong>", the script's own text in
    /// it with control characters and bytes that are not UTF-8 escaped.
    static std::optional<InputScript> Parse(const std::string& text, const std::string& name,
                                            std::string& error);
    static std::optional<InputScript> Load(const std::string& path, std::string& error);

    /// Feeds `Input` with every event due at or before `time` that was not fed yet. A tap
    /// that finds no visible widget (or no locator) stops the script with `Error()` set.
    void FeedUntil(double time);
    bool Finished() const { return next_ >= events_.size() && pendingUps_.empty() && !pendingTapUp_; }
    const std::vector<Event>& Events() const { return events_; }

    void SetWidgetLocator(WidgetLocator locator) { locator_ = std::move(locator); }
    /// "<name>:<line>: no visible widget named X", or "" while all went well.
    const std::string& Error() const { return error_; }

private:
    std::vector<Event> events_;
    std::size_t next_ = 0;
    std::vector<Key> pendingUps_;  // keys pressed with `key`, released on the next feed
    std::optional<glm::vec2> pendingTapUp_;
    WidgetLocator locator_;
    std::string name_;
    std::string error_;
};

}  // namespace engine
