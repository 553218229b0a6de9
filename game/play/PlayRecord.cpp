/*
 * Turns a play into a short text and back. `Of` copies the play's start and actions out of a
 * `PlayInput`, `Write` puts them out as keyed lines in a fixed order, and `Parse` reads the same
 * order through `Reader`, stopping at the first line that does not fit. The actions are stored as
 * tick differences, so both directions keep a running tick. `TablesDigest` makes the digest that
 * `Mismatch` compares with the one in the record.
 */
#include "game/play/PlayRecord.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tovira {
namespace {

constexpr std::string_view Magic = "tovira-play";
// Indexed by the value of `PlayInput::Action`: `Write` looks a letter up by action and `Parse`
// turns the index found back into the action, so the order must follow the enum.
constexpr std::array<char, PlayInput::ActionCount> Letters{'L', 'R', 'B', 'P', 'U'};
constexpr std::size_t InputsPerLine = 16;

// The words are views into `line` and live only as long as its text. Runs of spaces yield no empty
// words, and a line of spaces alone yields none at all.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Takes a word only if the number fills it to the end, so "12x" fails, as does an empty word. Both
// bounds are allowed values, and `out` keeps its old value on failure.
template <class T>
bool Number(std::string_view word, T& out, T low, T high) {
    T value{};
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (ec != std::errc() || end != word.data() + word.size()) return false;
    // Tested before the range, because a NaN compares false with both bounds and would pass them.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value)) return false;
    if (value < low || value > high) return false;
    out = value;
    return true;
}

// Reads the record line by line, each error naming the line and what it should hold.
class Reader {
public:
    Reader(std::string_view text, std::string& error) : text_(text), error_(error) {}

    // Returns false in every case, so a reading method can report and give up in one statement.
    // The line named is the one `Raw` last began.
    bool Fail(const std::string& what) {
        error_ = "play record, line " + std::to_string(line_) + ": " + what;
        return false;
    }
    // The next line, checked for its length and bytes; `what` says what was expected.
    bool Raw(std::string_view& line, std::string_view what) {
        ++line_;
        if (pos_ >= text_.size())
            return Fail("the record ends here, cut short (" + std::string(what) + " expected)");
        const std::size_t end = text_.find('\n', pos_);
        if (end == std::string_view::npos)
            return Fail("the record ends without a last line break; it is cut short");
        line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        if (line.size() > PlayRecord::MaxLineBytes)
            return Fail("longer than " + std::to_string(PlayRecord::MaxLineBytes) + " bytes");
        // Where `char` is signed, bytes from 0x80 up are negative and fall to the first test. Tabs
        // and carriage returns are refused too, so line ends must be a bare line feed.
        for (char c : line)
            if (c < 0x20 || c > 0x7e) return Fail("a byte that is not printable ASCII");
        return true;
    }
    // A line of `key` and `values` values.
    bool Line(std::vector<std::string_view>& words, std::string_view key, std::size_t values) {
        std::string_view line;
        if (!Raw(line, "\"" + std::string(key) + "\"")) return false;
        words = Words(line);
        if (words.empty() || words[0] != key) return Fail("\"" + std::string(key) + "\" expected");
        if (words.size() != values + 1)
            return Fail("\"" + std::string(key) + "\" takes " + std::to_string(values) + " value" +
                        (values == 1 ? "" : "s"));
        return true;
    }
    bool AtEnd() const { return pos_ >= text_.size(); }
    // A line of inputs: words of a tick count since the last input and an action letter.
    bool InputLine(std::vector<std::string_view>& words) {
        std::string_view line;
        if (!Raw(line, "more inputs")) return false;
        words = Words(line);
        return true;
    }

private:
    std::string_view text_;
    std::string& error_;
    std::size_t pos_ = 0;
    int line_ = 0;
};

// Lower case only, the form `TablesDigest` prints.
bool Hex16(std::string_view word) {
    if (word.size() != 16) return false;
    for (char c : word)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool VersionText(std::string_view word) {
    if (word.empty() || word.size() > 32) return false;
    for (char c : word)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || c == '.' || c == '-' || c == '+'))
            return false;
    return true;
}

}  // namespace

PlayRecord PlayRecord::Of(const PlayInput& input, std::string gameVersion, std::string tables, int score,
                          int bosses) {
    PlayRecord r;
    r.gameVersion = std::move(gameVersion);
    r.tables = std::move(tables);
    const PlayInput::Start& s = input.StartedWith();
    r.courseSeed = s.courseSeed;
    r.randomSeed = s.randomSeed;
    r.ship = s.ship;
    r.heartItems = s.heartItems;
    r.superBombItems = s.superBombItems;
    r.startDistance = s.startDistance;
    r.ticks = input.Ticks();
    r.score = score;
    r.bosses = bosses;
    r.inputs = input.Record();
    return r;
}

std::string PlayRecord::Write() const {
    char start[32];
    // Nine significant digits are enough for a `float` to come back from the text as exactly the
    // same value.
    std::snprintf(start, sizeof start, "%.9g", static_cast<double>(startDistance));
    std::string out;
    out.reserve(160 + inputs.size() * 5);
    out += std::string(Magic) + " " + std::to_string(FormatVersion) + "\n";
    out += "game " + gameVersion + "\n";
    out += "tables " + tables + "\n";
    out += "seed " + std::to_string(courseSeed) + " " + std::to_string(randomSeed) + "\n";
    out += "ship " + std::to_string(ship) + " " + std::to_string(heartItems) + " " +
           std::to_string(superBombItems) + "\n";
    out += "start " + std::string(start) + "\n";
    out += "ticks " + std::to_string(ticks) + "\n";
    out += "shown " + std::to_string(score) + " " + std::to_string(bosses) + "\n";
    out += "inputs " + std::to_string(inputs.size()) + "\n";
    std::uint32_t last = 0;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // Only the distance from the previous input is written: L at tick 30, B at 30 and R at 95
        // become "30L 0B 65R". The ticks must not fall, or the unsigned difference would wrap.
        out += std::to_string(inputs[i].tick - last);
        out += Letters[static_cast<std::size_t>(inputs[i].action)];
        last = inputs[i].tick;
        // A line ends after each sixteenth input and after the last, so 16 inputs give one line,
        // 17 give two, and none give no line after the count.
        out += (i + 1) % InputsPerLine == 0 || i + 1 == inputs.size() ? '\n' : ' ';
    }
    return out;
}

std::optional<PlayRecord> PlayRecord::Parse(std::string_view text, std::string& error) {
    if (text.size() > MaxBytes) {
        error = "play record: larger than " + std::to_string(MaxBytes) + " bytes";
        return std::nullopt;
    }
    Reader r(text, error);
    auto fail = [&r](const std::string& what) -> std::optional<PlayRecord> {
        r.Fail(what);
        return std::nullopt;
    };
    std::vector<std::string_view> w;
    PlayRecord rec;
    // Looked at before the line reader starts, so that some other kind of file is told apart from
    // a damaged record.
    if (text.substr(0, Magic.size()) != Magic) {
        error = "not a play record: it does not start with \"tovira-play\"";
        return std::nullopt;
    }
    if (!r.Line(w, Magic, 1)) return std::nullopt;
    int format = 0;
    if (!Number(w[1], format, 1, 1000000)) return fail("the format version is not a number");
    // Decided before any further line is read, since another format may lay those out differently.
    // The wide range above lets a higher version get this message instead of "not a number".
    if (format != FormatVersion)
        return fail("format version " + std::to_string(format) + "; this game reads version " +
                    std::to_string(FormatVersion));
    if (!r.Line(w, "game", 1)) return std::nullopt;
    if (!VersionText(w[1])) return fail("the game version is not a version number");
    rec.gameVersion = std::string(w[1]);
    if (!r.Line(w, "tables", 1)) return std::nullopt;
    if (!Hex16(w[1])) return fail("the tables' digest is not 16 hexadecimal digits");
    rec.tables = std::string(w[1]);
    if (!r.Line(w, "seed", 2)) return std::nullopt;
    if (!Number<std::int32_t>(w[1], rec.courseSeed, INT32_MIN, INT32_MAX))
        return fail("the course's seed is not a 32-bit number");
    // The type is spelled out because the `int` 0 and the 64-bit maximum would not deduce to one
    // `T`.
    if (!Number<std::uint64_t>(w[2], rec.randomSeed, 0, UINT64_MAX))
        return fail("the random seed is not a 64-bit number");
    if (!r.Line(w, "ship", 3)) return std::nullopt;
    if (!Number(w[1], rec.ship, 0, MaxShip))
        return fail("the ship is not one of 0 to " + std::to_string(MaxShip));
    if (!Number(w[2], rec.heartItems, 0, MaxItems) || !Number(w[3], rec.superBombItems, 0, MaxItems))
        return fail("the items are not counts of 0 to " + std::to_string(MaxItems));
    if (!r.Line(w, "start", 1)) return std::nullopt;
    if (!Number(w[1], rec.startDistance, 0.0f, MaxStartDistance))
        return fail("the start distance is not a number of 0 to 100000");
    if (!r.Line(w, "ticks", 1)) return std::nullopt;
    if (!Number(w[1], rec.ticks, 0u, MaxTicks))
        return fail("the play's length is not 0 to " + std::to_string(MaxTicks) + " ticks (two hours)");
    if (!r.Line(w, "shown", 2)) return std::nullopt;
    if (!Number(w[1], rec.score, 0, MaxScore) || !Number(w[2], rec.bosses, 0, MaxScore))
        return fail("the score and bosses shown are not counts");
    if (!r.Line(w, "inputs", 1)) return std::nullopt;
    std::size_t count = 0;
    // Bounded before it reaches `reserve`, so the text cannot ask for more room than `MaxInputs`
    // entries.
    if (!Number<std::size_t>(w[1], count, 0, MaxInputs))
        return fail("the number of inputs is not 0 to " + std::to_string(MaxInputs));
    rec.inputs.reserve(count);
    std::uint64_t tick = 0;
    // The count ends the loop, not the layout: inputs may be split over lines in other ways than
    // `Write` does. With a count of 0 no input line is read.
    while (rec.inputs.size() < count) {
        if (!r.InputLine(w)) return std::nullopt;
        if (w.empty()) return fail("an empty line among the inputs");
        for (std::string_view word : w) {
            if (rec.inputs.size() == count) return fail("more inputs than the count says");
            const char letter = word.back();
            std::size_t action = 0;
            while (action < Letters.size() && Letters[action] != letter) ++action;
            if (action == Letters.size())
                return fail("\"" + std::string(word) + "\" is not ticks and one of L, R, B, P, U");
            std::uint32_t delta = 0;
            // A letter standing alone leaves an empty number here, which `Number` refuses.
            if (!Number<std::uint32_t>(word.substr(0, word.size() - 1), delta, 0u, MaxTicks))
                return fail("\"" + std::string(word) + "\" does not start with a tick count");
            // Undoes the differences: "30L 0B 65R" gives ticks 30, 30 and 95. The check that
            // follows each addition keeps the sum small: at most 432000 already reached plus
            // 432000 more.
            tick += delta;
            if (tick > rec.ticks)
                return fail("an input at tick " + std::to_string(tick) + ", after the play's end at tick " +
                            std::to_string(rec.ticks));
            // Only differences of 0 at the head of the list can get here; later on, 0 means the
            // same tick as the input before.
            if (tick == 0) return fail("an input at tick 0; the first tick is 1");
            rec.inputs.push_back({static_cast<std::uint32_t>(tick), static_cast<PlayInput::Action>(action)});
        }
    }
    // Even an empty line after the last input is refused.
    if (!r.AtEnd()) return fail("more after the last input");
    return rec;
}

std::optional<std::string> PlayRecord::Mismatch(std::string_view version, std::string_view digest) const {
    if (gameVersion != version)
        return "the play was recorded by version " + gameVersion + " of the game; this is version " +
               std::string(version);
    if (tables != digest)
        return "the play was recorded with other designer tables (digest " + tables + "; these are " +
               std::string(digest) + ")";
    return std::nullopt;
}

std::string PlayRecord::TablesDigest(const std::vector<std::pair<std::string, std::string>>& namedTexts) {
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](std::string_view bytes) {
        // Taken as `unsigned char` so that bytes from 0x80 up mix in alike whether or not `char`
        // is signed.
        for (unsigned char c : bytes) {
            h ^= c;
            h *= 1099511628211ull;
        }
        h ^= 0xff;  // ends each part, so that moving bytes between parts changes the digest
        h *= 1099511628211ull;
    };
    for (const auto& [name, text] : namedTexts) {
        mix(name);
        mix(text);
    }
    // Sixteen digits and the closing zero. The padding keeps a small digest at the full 16 digits
    // that `Hex16` demands.
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

}  // namespace tovira
