#include "engine/input/InputScript.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/input/Input.h"

namespace engine {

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
        const std::string line = raw.substr(0, raw.find('#'));
        std::istringstream words(line);
        std::string first;
        if (!(words >> first)) continue;
        Event e;
        e.line = lineNo;
        try {
            std::size_t used = 0;
            e.time = std::stod(first, &used);
            if (used != first.size() || e.time < 0) throw std::invalid_argument("time");
        } catch (const std::exception&) {
            return fail("expected a time in seconds, got \"" + first + "\"");
        }
        std::string verb;
        if (!(words >> verb)) return fail("expected an event after the time");
        auto readPoint = [&](glm::vec2& p) { return static_cast<bool>(words >> p.x >> p.y); };
        auto readKey = [&](Key& k) {
            std::string keyName;
            if (!(words >> keyName)) return false;
            auto key = KeyFromName(keyName);
            if (!key) return false;
            k = *key;
            return true;
        };
        if (verb == "down" || verb == "move") {
            e.kind = verb == "down" ? Event::Kind::Down : Event::Kind::Move;
            if (!readPoint(e.position)) return fail("\"" + verb + "\" needs x and y in pixels");
        } else if (verb == "up") {
            e.kind = Event::Kind::Up;
            readPoint(e.position);
        } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
            e.kind = verb == "key"       ? Event::Kind::Key
                     : verb == "keydown" ? Event::Kind::KeyDown
                                         : Event::Kind::KeyUp;
            if (!readKey(e.key))
                return fail("\"" + verb + "\" needs a key name such as left, right, space or escape");
        } else if (verb == "back") {
            e.kind = Event::Kind::Key;
            e.key = Key::Escape;
        } else if (verb == "flick") {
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
                return fail("\"flick\" needs left, right, up or down");
            const glm::vec2 centre{270.0f, 480.0f};
            script.events_.push_back({e.time, Event::Kind::Down, centre, Key::Space, lineNo, {}});
            script.events_.push_back(
                {e.time + 0.05, Event::Kind::Move, centre + delta, Key::Space, lineNo, {}});
            e.time += 0.1;
            e.kind = Event::Kind::Up;
            e.position = centre + delta;
        } else if (verb == "tap") {
            e.kind = Event::Kind::Tap;
            if (!(words >> e.widget)) return fail("\"tap\" needs the name of a widget, such as StartButton");
        } else {
            return fail("unknown event \"" + verb +
                        "\" (down, move, up, key, keydown, keyup, back, flick, tap)");
        }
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
