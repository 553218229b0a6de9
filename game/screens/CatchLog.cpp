/*
 * Listens to the engine's log while enabled and appends each accepted message to a text widget. A
 * message passes the ignore list, gets its time stamp and colour tags in a reused buffer, and is
 * then added to the text, which is trimmed from the top when it overflows. The buffer and the
 * subscription live from enabling to disabling, whereas the widget is looked up once, on creation.
 */
#include "game/screens/CatchLog.h"

#include <chrono>
#include <ctime>

#include <fmt/format.h>

#include "engine/scene/SceneObject.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/Utf8.h"

namespace tovira {
namespace {

constexpr std::string_view LineSeparator = "\n";

std::string TimeStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The remainder is the part within the current second, so the stamp reads like [09:05:03:007].
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return fmt::format("[{:02}:{:02}:{:02}:{:03}] ", local.tm_hour, local.tm_min, local.tm_sec, millis);
}

}  // namespace

void CatchLog::OnCreate() {
    text = Owner().GetComponent<engine::Text>();
    engine::Text* t = text.Get();
    if (!t) {
        SetEnabled(false);
        engine::Log::Error("No text component found.");
        return;
    }
    if (autoScroll) t->verticalOverflow = engine::Text::VerticalOverflow::Truncate;
    // The colours are written as tags in the text, which the widget must interpret rather than
    // show.
    if (coloredBySeverity) t->richText = true;
    t->text.clear();
}

void CatchLog::OnEnable() {
    // Made before subscribing, so that a message finds the buffer in place; `HandleLog` drops
    // messages without it.
    builder = std::make_unique<std::string>();
    subscription = engine::Log::Subscribe([this](std::string_view message, std::string_view stack,
                                                 engine::LogType type) { HandleLog(message, stack, type); });
}

void CatchLog::OnDisable() {
    engine::Log::Unsubscribe(subscription);
    subscription = 0;
    builder.reset();
}

void CatchLog::HandleLog(std::string_view logText, std::string_view stackTrace, engine::LogType logType) {
    (void)stackTrace;
    // Destroyed components stay subscribed until the end of the frame.
    engine::Text* t = text.Get();
    if (!IsAlive() || !builder || !t) return;
    builder->clear();
    // Entries match anywhere in the message, case included. Empty ones are skipped because an
    // empty string is found in every message and would silence the whole log.
    for (const std::string& entry : ignore)
        if (!entry.empty() && logText.find(entry) != std::string_view::npos) return;
    if (useTimeStamp) *builder += TimeStamp();

    std::string message;
    const bool severe = logType == engine::LogType::Error || logType == engine::LogType::Exception;
    const bool warned = logType == engine::LogType::Assert || logType == engine::LogType::Warning;
    // Severity wins over key colours: a message coloured as a whole keeps its '#' keys as plain
    // characters.
    if (coloredBySeverity && severe)
        message = GetColoredString(logText, "red");
    else if (coloredBySeverity && warned)
        message = GetColoredString(logText, "yellow");
    else if (useKeyColor)
        message = KeyColorSet(logText);
    else
        message = logText;
    *builder += message;
    *builder += LineSeparator;

    t->text += *builder;
    if (autoScroll && t->verticalOverflow == engine::Text::VerticalOverflow::Truncate) AdjustText(*t);
}

std::string CatchLog::GetColoredString(std::string_view src, std::string_view color) {
    return fmt::format("<color={0}>{1}</color>", color, src);
}

// Gives the value of a hex digit, or -1 for other characters. Lower-case letters sit six places
// after their upper-case twins, so 'c' at position 18 gives 12.
int CatchLog::GetNum(char c) {
    const std::size_t pos = NumString.find(c);
    if (pos == std::string_view::npos) return -1;
    return static_cast<int>(pos > 15 ? pos - 6 : pos);
}

// Turns "a#0ffb#c" into "a<color=#0ff>b</color>c": three hex digits after '#' open a span and the
// next '#' closes it. Until the third digit arrives, the characters wait in `pending`, so a broken
// key can be written out as it was.
std::string CatchLog::KeyColorSet(std::string_view src) {
    enum class State { Plain, Key, Colored };
    State state = State::Plain;
    std::string output, pending, digits;
    // Byte by byte: the keys are ASCII, and the bytes of other characters pass in order.
    for (const char c : src) {
        if (state == State::Key) {
            if (GetNum(c) >= 0) {
                digits += c;
                pending += c;
                if (digits.size() == 3) {
                    output += "<color=#" + digits + ">";
                    pending.clear();
                    digits.clear();
                    state = State::Colored;
                }
                continue;
            }
            // The character that broke the key is then handled as plain text below, so in "#1#0ff"
            // the second '#' still starts a key.
            output += pending;
            pending.clear();
            state = State::Plain;
        }
        if (state == State::Colored) {
            if (c == '#') {
                output += "</color>";
                state = State::Plain;
            } else {
                output += c;
            }
            continue;
        }
        if (c == '#') {
            pending.assign(1, '#');
            digits.clear();
            state = State::Key;
        } else {
            output += c;
        }
    }
    // Closes an open span so that its colour can't run on into later messages; otherwise writes
    // out a key cut short by the end.
    if (state == State::Colored)
        output += "</color>";
    else
        output += pending;
    return output;
}

void CatchLog::AdjustText(engine::Text& t) {
    const int visible = engine::TextLayout::VisibleCharacterCount(t);
    const int length = engine::TextLayout::CharacterCount(t.text);
    // A visible count of 0 must stop here, or the loop would remove the whole text.
    if (visible == 0 || visible >= length) return;
    int excess = length - visible;
    // Whole lines from the top until at least as many characters are gone as did not fit.
    std::size_t cut = 0;
    while (cut < t.text.size()) {
        const std::size_t feed = t.text.find('\n', cut);
        const std::size_t end = feed == std::string::npos ? t.text.size() : feed;
        // The extra 1 stands for the line feed. With 50 characters and 38 visible the excess is
        // 12: a line of 7 leaves 4, the next of 9 leaves -6, so two lines go.
        excess -= engine::TextLayout::CharacterCount(std::string_view(t.text).substr(cut, end - cut)) + 1;
        // The last line may have no line feed to take with it.
        cut = feed == std::string::npos ? t.text.size() : feed + 1;
        if (excess <= 0) break;
    }
    t.text.erase(0, cut);
}

}  // namespace tovira
