#include "engine/input/InputScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/input/Input.h"

namespace engine {
namespace {

using Event = InputScript::Event;

// The time that starts a line: seconds, finite and not negative.
std::optional<double> ParseTime(const std::string& word) {
    try {
        std::size_t used = 0;
        const double time = std::stod(word, &used);
        if (used == word.size() && std::isfinite(time) && time >= 0) return time;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

bool ReadPoint(std::istringstream& words, glm::vec2& p) { return static_cast<bool>(words >> p.x >> p.y); }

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
    const glm::vec2 centre{270.0f, 480.0f};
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
        if (!ReadPoint(words, e.position)) return "\"" + verb + "\" needs x and y in pixels";
    } else if (verb == "up") {
        e.kind = Event::Kind::Up;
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
        return "unknown event \"" + verb + "\" (down, move, up, key, keydown, keyup, back, flick, tap)";
    }
    return std::nullopt;
}

}  // namespace

std::optional<InputScript> InputScript::Parse(const std::string& text, const std::string& name,
                                              std::string& error) {
    InputScript script;
    script.name_ = name;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& what) {
        error = name + ":" + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::istringstream words(raw.substr(0, raw.find('#')));
        std::string first;
        if (!(words >> first)) continue;
        Event e;
        e.line = lineNo;
        const std::optional<double> time = ParseTime(first);
        if (!time) return fail("expected a time in seconds, got \"" + first + "\"");
        e.time = *time;
        std::string verb;
        if (!(words >> verb)) return fail("expected an event after the time");
        if (const auto problem = ParseEvent(verb, words, e, script.events_)) return fail(*problem);
        std::string extra;
        if (words >> extra) return fail("unexpected \"" + extra + "\" after the event");
        script.events_.push_back(e);
    }
    std::stable_sort(script.events_.begin(), script.events_.end(),
                     [](const Event& a, const Event& b) { return a.time < b.time; });
    return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = path + ": cannot be read";
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << file.rdbuf();
    return Parse(buffer.str(), path, error);
}

void InputScript::FeedUntil(double time) {
    for (Key k : pendingUps_) Input::FeedKeyUp(k);
    pendingUps_.clear();
    if (pendingTapUp_) {
        Input::FeedPointerUp(*pendingTapUp_);
        pendingTapUp_.reset();
    }
    while (error_.empty() && next_ < events_.size() && events_[next_].time <= time + 1e-9) {
        const Event& e = events_[next_++];
        switch (e.kind) {
            case Event::Kind::Tap: {
                std::optional<glm::vec2> at = locator_ ? locator_(e.widget) : std::nullopt;
                if (!at) {
                    error_ = name_ + ":" + std::to_string(e.line) + ": no visible widget named \"" +
                             e.widget + "\" to tap";
                    return;
                }
                Input::FeedPointerDown(*at);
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
                Input::FeedPointerUp(e.position.x || e.position.y ? e.position : Input::PointerPosition());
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
