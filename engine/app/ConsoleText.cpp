/*
 * Rewrites a message in one left-to-right pass: a recognised tag or "#" mark is dropped and, in
 * Ansi mode, replaced by an escape sequence, while other bytes are copied. A stack of open tag
 * colours lets a closing mark bring back the colour around it. The mode comes in as an argument,
 * so the rewriting itself reads no environment; StandardErrorColour works that out separately.
 */
#include "engine/app/ConsoleText.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine {
namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The nearest of the terminal's eight colours (30 … 37) to an "#rgb" or "#rrggbb" value.
int AnsiOfHex(std::string_view digits) {
    // Takes the digits without their "#" and reads just the first digit of each channel. A digit
    // of 8 or more sets that channel's bit (red 1, green 2, blue 4), so "f80" and "ff8800" both
    // give 30 + 1 + 2 = 33.
    const std::size_t step = digits.size() >= 6 ? 2 : 1;
    int code = 30;
    for (std::size_t channel = 0; channel < 3; ++channel)
        if (Hex(digits[channel * step]) >= 8) code += 1 << channel;
    return code == 30 ? 37 : code;  // black on a dark terminal would hide the text
}

int AnsiOfName(std::string_view name) {
    struct Named {
        const char* name;
        int code;
    };
    static constexpr Named names[] = {
        {"red", 31},  {"green", 32},   {"lime", 32},   {"yellow", 33}, {"orange", 33}, {"blue", 34},
        {"navy", 34}, {"magenta", 35}, {"purple", 35}, {"cyan", 36},   {"aqua", 36},   {"white", 37},
        {"grey", 37}, {"gray", 37},    {"black", 37},  {"brown", 33},  {"olive", 33},  {"teal", 36},
    };
    for (const Named& n : names)
        if (name == n.name) return n.code;
    return 37;
}

std::string Sgr(int code) { return "\033[" + std::to_string(code) + "m"; }

// `<color=VALUE>` at `at`: the length of the tag and its value, or 0.
std::size_t ColourTag(std::string_view s, std::size_t at, std::string_view& value) {
    constexpr std::string_view open = "<color=";
    if (s.compare(at, open.size(), open) != 0) return 0;
    std::size_t i = at + open.size();
    const std::size_t start = i;
    // Stops after 16 characters, so a longer value fails the ">" test below and the text is left
    // as it stands.
    while (i < s.size() && i - start < 16 && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '#'))
        ++i;
    if (i == start || i >= s.size() || s[i] != '>') return 0;
    value = s.substr(start, i - start);
    return i + 1 - at;
}

}  // namespace

std::string ConsoleText(std::string_view s, ConsoleColour colour) {
    constexpr std::string_view close = "</color>";
    const bool ansi = colour == ConsoleColour::Ansi;
    std::string out;
    out.reserve(s.size());
    std::vector<int> open;  // the colours of the tags still open, innermost last
    bool inKeySpan = false;
    auto restore = [&] {
        if (ansi) out += open.empty() ? Sgr(0) : Sgr(open.back());
    };
    for (std::size_t i = 0; i < s.size();) {
        std::string_view value;
        if (const std::size_t n = ColourTag(s, i, value)) {
            // The size test guarantees the three digits AnsiOfHex indexes. A "#" value that fails
            // is looked up as a name and ends as 37.
            open.push_back(value.front() == '#' && value.size() >= 4 && Hex(value[1]) >= 0
                               ? AnsiOfHex(value.substr(1))
                               : AnsiOfName(value));
            if (ansi) out += Sgr(open.back());
            i += n;
        } else if (!open.empty() && s.compare(i, close.size(), close) == 0) {
            // Reached only while a tag is open; a stray closing tag is copied as text.
            open.pop_back();
            restore();
            i += close.size();
        } else if (s[i] == '#' && inKeySpan) {
            // Tested before the opening case, so the next "#" ends the span even when hex digits
            // follow it.
            inKeySpan = false;
            restore();
            ++i;
        } else if (s[i] == '#' && i + 3 < s.size() && Hex(s[i + 1]) >= 0 && Hex(s[i + 2]) >= 0 &&
                   Hex(s[i + 3]) >= 0) {
            // "#f00Key# x" becomes "Key" in code 31 followed by a reset and " x"; without Ansi it
            // is "Key x".
            inKeySpan = true;
            if (ansi) out += Sgr(AnsiOfHex(s.substr(i + 1, 3)));
            i += 4;
        } else {
            out += s[i++];
        }
    }
    // Keeps an unclosed colour from running into later terminal output.
    if (ansi && (inKeySpan || !open.empty())) out += Sgr(0);
    return out;
}

ConsoleColour StandardErrorColour() {
    // Worked out on the first call and kept, so later changes to the environment have no effect.
    static const ConsoleColour colour = [] {
        if (!isatty(STDERR_FILENO)) return ConsoleColour::None;
        const char* noColour = std::getenv("NO_COLOR");
        if (noColour && *noColour) return ConsoleColour::None;
        const char* term = std::getenv("TERM");
        if (!term || !*term || std::strcmp(term, "dumb") == 0) return ConsoleColour::None;
        return ConsoleColour::Ansi;
    }();
    return colour;
}

}  // namespace engine
