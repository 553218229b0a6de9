/*
 * Turns the text of a timed event script into a list sorted by time and replays that list into
 * `Input`. `Load` reads the file up to a size limit and hands it to `Parse`, which refuses the
 * whole script at the first bad line. `FeedUntil` then walks the list with `next_`, which only
 * moves forward, so it is meant to be called with rising times. What one call presses for `key`
 * and `tap`, the next call releases before it feeds anything else. A failed tap sets `error_`, and
 * no later event is fed after that.
 */
#include "engine/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/input/Input.h"

namespace engine {
namespace {

// Length of the well-formed UTF-8 sequence at `s[i]` of a character that can be shown, or 0.
std::size_t PrintableSequence(const std::string& s, std::size_t i) {
    // Unsigned, since a plain char may be negative for bytes from 0x80 up and would fail the range
    // tests.
    const auto b = static_cast<unsigned char>(s[i]);
    if (b >= 0x20 && b < 0x7f) return 1;
    // The lead byte gives the length. Continuation bytes, 0xc0, 0xc1 and anything above 0xf4
    // cannot start a character and give 0, as do control bytes and 0x7f.
    std::size_t n = b >= 0xc2 && b <= 0xdf ? 2 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xf0 && b <= 0xf4 ? 4 : 0;
    // Also keeps the reads of the following bytes inside the string when a sequence is cut off at
    // its end.
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) return 0;
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    // Overlong forms, UTF-16 halves and values past U+10FFFF.
    if ((b == 0xe0 && b1 < 0xa0) || (b == 0xed && b1 >= 0xa0) || (b == 0xf0 && b1 < 0x90) ||
        (b == 0xf4 && b1 >= 0x90))
        return 0;
    // C1 controls (U+0080 … U+009F) and the byte-order mark are invisible too.
    if (b == 0xc2 && b1 < 0xa0) return 0;
    if (b == 0xef && b1 == 0xbb && static_cast<unsigned char>(s[i + 2]) == 0xbf) return 0;
    return n;
}

// The script's own text as it may go into a message printed on a terminal.
std::string Shown(const std::string& text) {
    // Counted in bytes of output and tested before each piece, so the text can end slightly past
    // it: 59 bytes plus one four-byte escape make 63.
    constexpr std::size_t MaxShown = 60;
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (out.size() >= MaxShown) {
            out += "…";
            break;
        }
        if (const std::size_t n = PrintableSequence(text, i)) {
            out.append(text, i, n);
            i += n;
            continue;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(text[i]));
        out += hex;
        // Only the one bad byte is passed over, so a good character right after a broken sequence
        // is still shown.
        ++i;
    }
    return out;
}

using Event = InputScript::Event;

// The time that starts a line: seconds from 0 to `MaxTime`.
std::optional<double> ParseTime(const std::string& word) {
    // `stod` throws when there is no number or it is out of range. It also stops quietly at
    // trailing text, so `used` must reach the end: "1.5s" is refused. A nan fails the comparisons.
    try {
        std::size_t used = 0;
        const double time = std::stod(word, &used);
        if (used == word.size() && time >= 0.0 && time <= InputScript::MaxTime) return time;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Leaves `p` untouched on failure, which `up` relies on for its optional point.
bool ReadPoint(std::istringstream& words, glm::vec2& p) {
    // Read as doubles: a float stream read fails on a huge value but leaves nan in.
    double x = 0.0, y = 0.0;
    if (!(words >> x >> y)) return false;
    // Negated so that nan, which fails every comparison, is refused too.
    if (!(std::fabs(x) <= InputScript::MaxCoordinate && std::fabs(y) <= InputScript::MaxCoordinate))
        return false;
    p = {static_cast<float>(x), static_cast<float>(y)};
    return true;
}

std::optional<Key> ReadKey(std::istringstream& words) {
    std::string keyName;
    if (!(words >> keyName)) return std::nullopt;
    return KeyFromName(keyName);
}

// A quick drag of 80 pixels from the screen centre: the down and the move go to `events`, the
// up is left in `e` for its line to add.
std::optional<std::string> ParseFlick(std::istringstream& words, Event& e, std::vector<Event>& events) {
    std::string dir;
    words >> dir;
    glm::vec2 delta;
    if (dir == "left")
        delta = {-80, 0};
    else if (dir == "right")
        delta = {80, 0};
    else if (dir == "up")
        delta = {0, 80};
    else if (dir == "down")
        delta = {0, -80};
    else
        return "\"flick\" needs left, right, up or down";
    // Half of the 540 by 960 that `Input` starts with; a size set later does not move it.
    const glm::vec2 centre{270.0f, 480.0f};
    // A flick at 4.0 gives a down at 4.0, a move at 4.05 and an up at 4.1. All carry the same line
    // number.
    events.push_back({e.time, Event::Kind::Down, centre, Key::Space, e.line, {}});
    events.push_back({e.time + 0.05, Event::Kind::Move, centre + delta, Key::Space, e.line, {}});
    e.time += 0.1;
    e.kind = Event::Kind::Up;
    e.position = centre + delta;
    return std::nullopt;
}

// Reads the event named `verb` into `e`; returns what is wrong with it, if anything.
std::optional<std::string> ParseEvent(const std::string& verb, std::istringstream& words, Event& e,
                                      std::vector<Event>& events) {
    if (verb == "down" || verb == "move") {
        e.kind = verb == "down" ? Event::Kind::Down : Event::Kind::Move;
        if (!ReadPoint(words, e.position))
            return "\"" + verb + "\" needs x and y in pixels, each within ±" +
                   std::to_string(static_cast<long>(InputScript::MaxCoordinate));
    } else if (verb == "up") {
        e.kind = Event::Kind::Up;
        // The point is optional: without one the position stays (0, 0), which `FeedUntil` takes as
        // wherever the pointer is.
        ReadPoint(words, e.position);
    } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
        e.kind = verb == "key"       ? Event::Kind::Key
                 : verb == "keydown" ? Event::Kind::KeyDown
                                     : Event::Kind::KeyUp;
        const std::optional<Key> key = ReadKey(words);
        if (!key) return "\"" + verb + "\" needs a key name such as left, right, space or escape";
        e.key = *key;
    } else if (verb == "back") {
        e.kind = Event::Kind::Key;
        e.key = Key::Escape;
    } else if (verb == "flick") {
        return ParseFlick(words, e, events);
    } else if (verb == "tap") {
        e.kind = Event::Kind::Tap;
        if (!(words >> e.widget)) return "\"tap\" needs the name of a widget, such as StartButton";
    } else {
        return "unknown event \"" + Shown(verb) +
               "\" (down, move, up, key, keydown, keyup, back, flick, tap)";
    }
    return std::nullopt;
}

}  // namespace

std::optional<InputScript> InputScript::Parse(const std::string& text, const std::string& name,
                                              std::string& error) {
    InputScript script;
    script.name_ = name;
    if (text.size() > MaxBytes) {
        error = name + ": is larger than " + std::to_string(MaxBytes / (1024 * 1024)) +
                " MiB; a script is refused";
        return std::nullopt;
    }
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    std::istringstream in(bom ? text.substr(3) : text);
    std::string raw;
    int lineNo = 0;
    // Takes `lineNo` by reference, so each message names the line being read at that moment.
    auto fail = [&](const std::string& what) {
        error = name + ":" + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        if (raw.size() > MaxLineLength)
            return fail("the line is longer than " + std::to_string(MaxLineLength) + " characters");
        // Without a `#`, `find` gives npos and the whole line is taken. A carriage return left by
        // Windows line ends counts as white space to `>>`.
        std::istringstream words(raw.substr(0, raw.find('#')));
        std::string first;
        // Blank and comment lines are skipped only after being counted, so the numbers in messages
        // match the file.
        if (!(words >> first)) continue;
        Event e;
        e.line = lineNo;
        const std::optional<double> time = ParseTime(first);
        if (!time)
            return fail("expected a time in seconds from 0 to " + std::to_string(static_cast<long>(MaxTime)) +
                        ", got \"" + Shown(first) + "\"");
        e.time = *time;
        std::string verb;
        if (!(words >> verb)) return fail("expected an event after the time");
        if (const auto problem = ParseEvent(verb, words, e, script.events_)) return fail(*problem);
        std::string extra;
        if (words >> extra) return fail("unexpected \"" + Shown(extra) + "\" after the event");
        script.events_.push_back(e);
    }
    // A flick's later events may fall after those of the next lines, hence the sort. It must be
    // stable: a down and an up given the same time have to stay in file order.
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    // Read no further than the limit: the path may be an endless stream such as /dev/zero.
    std::string text;
    char chunk[65536];
    // The last, short read sets the fail state but still reports its bytes through `gcount`, so
    // the tail is kept. The text can pass the limit by up to one chunk, and `Parse` then refuses
    // it.
    while (text.size() <= MaxBytes && file.read(chunk, sizeof chunk).gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(file.gcount()));
    if (file.bad()) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    return Parse(text, path, error);
}

void InputScript::FeedUntil(double time) {
    for (Key k : pendingUps_) Input::FeedKeyUp(k);
    pendingUps_.clear();
    if (pendingTapUp_) {
        Input::FeedPointerUp(*pendingTapUp_);
        pendingTapUp_.reset();
    }
    // The small slack lets a clock summed from frame steps reach its event: ten steps of 0.1 add
    // up to just under 1.0.
    while (error_.empty() && next_ < events_.size() && events_[next_].time <= time + 1e-9) {
        const Event& e = events_[next_++];
        switch (e.kind) {
            case Event::Kind::Tap: {
                // Looked up when the tap is due, not when parsed, so the widget need not exist
                // earlier.
                std::optional<glm::vec2> at = locator_ ? locator_(e.widget) : std::nullopt;
                if (!at) {
                    error_ = name_ + ":" + std::to_string(e.line) + ": no visible widget named \"" +
                             Shown(e.widget) + "\" to tap";
                    // `next_` has already moved on, so after a failed last event `Finished()` can
                    // be true; `Error()` tells the difference.
                    return;
                }
                Input::FeedPointerDown(*at);
                // Keeps the point, so the release lands where the press did even if the widget
                // moves meanwhile.
                pendingTapUp_ = *at;
                // The release comes with the next feed; later events wait for it.
                return;
            }
            case Event::Kind::Down:
                Input::FeedPointerDown(e.position);
                break;
            case Event::Kind::Move:
                Input::FeedPointerMove(e.position);
                break;
            case Event::Kind::Up:
                Input::FeedPointerUp(e.position != glm::vec2(0.0f) ? e.position : Input::PointerPosition());
                break;
            case Event::Kind::Key:
                Input::FeedKeyDown(e.key);
                pendingUps_.push_back(e.key);
                break;
            case Event::Kind::KeyDown:
                Input::FeedKeyDown(e.key);
                break;
            case Event::Kind::KeyUp:
                Input::FeedKeyUp(e.key);
                break;
        }
    }
}

}  // namespace engine
