/*
 * Turns text with colour tags into characters or runs that carry their final colour. Characters
 * does the scanning, with a stack whose top is the colour in force, and asks ParseColor whether an
 * opening tag counts as one. Parse and Strip decode UTF-8, run that scan with tags on and encode
 * the result again, so both agree on what is a tag.
 */
#include "engine/ui/RichText.h"

#include <array>
#include <cctype>
#include <utility>

#include "engine/ui/Utf8.h"

namespace engine {
namespace {

struct NamedColor {
    std::string_view name;
    Color color;
};

// The colour names of HTML's basic palette, plus the few that common rich-text markup adds.
constexpr std::array<NamedColor, 24> Names{{
    {"aqua", Rgb(0, 255, 255)},    {"black", Rgb(0, 0, 0)},           {"blue", Rgb(0, 0, 255)},
    {"brown", Rgb(165, 42, 42)},   {"cyan", Rgb(0, 255, 255)},        {"darkblue", Rgb(0, 0, 160)},
    {"fuchsia", Rgb(255, 0, 255)}, {"green", Rgb(0, 128, 0)},         {"grey", Rgb(128, 128, 128)},
    {"gray", Rgb(128, 128, 128)},  {"lightblue", Rgb(173, 216, 230)}, {"lime", Rgb(0, 255, 0)},
    {"magenta", Rgb(255, 0, 255)}, {"maroon", Rgb(128, 0, 0)},        {"navy", Rgb(0, 0, 128)},
    {"olive", Rgb(128, 128, 0)},   {"orange", Rgb(255, 165, 0)},      {"purple", Rgb(128, 0, 128)},
    {"red", Rgb(255, 0, 0)},       {"silver", Rgb(192, 192, 192)},    {"teal", Rgb(0, 128, 128)},
    {"white", Rgb(255, 255, 255)}, {"yellow", Rgb(255, 255, 0)},      {"pink", Rgb(255, 192, 203)},
}};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Needs `at` to be no greater than the length, since the unsigned subtraction would wrap round
// otherwise.
bool StartsWith(std::u32string_view s, std::size_t at, std::string_view ascii) {
    if (s.size() - at < ascii.size()) return false;
    for (std::size_t k = 0; k < ascii.size(); ++k)
        if (s[at + k] != static_cast<char32_t>(ascii[k])) return false;
    return true;
}

constexpr std::string_view Open = "<color=";
constexpr std::string_view Close = "</color>";

}  // namespace

std::optional<Color> RichText::ParseColor(std::string_view value) {
    if (!value.empty() && value[0] == '#') {
        const std::string_view hex = value.substr(1);
        if (hex.size() != 3 && hex.size() != 6 && hex.size() != 8) return std::nullopt;
        std::array<int, 8> d{};
        for (std::size_t k = 0; k < hex.size(); ++k)
            if ((d[k] = HexDigit(hex[k])) < 0) return std::nullopt;
        // Times 17 doubles a hex digit: 8 becomes 136, which is 0x88, and f becomes 255.
        if (hex.size() == 3) return Rgb(d[0] * 17, d[1] * 17, d[2] * 17);
        const int a = hex.size() == 8 ? d[6] * 16 + d[7] : 255;
        return Rgb(d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5], a);
    }
    std::string lower(value);
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const NamedColor& n : Names)
        if (n.name == lower) return n.color;
    return std::nullopt;
}

std::vector<RichText::Character> RichText::Characters(std::u32string_view s, Color baseColor, bool richText) {
    std::vector<Character> out;
    out.reserve(s.size());
    std::vector<Color> stack;
    for (std::size_t i = 0; i < s.size();) {
        if (richText && s[i] == U'<') {
            if (StartsWith(s, i, Open)) {
                // The value runs to the first '>'. If there is none, nothing is consumed and the
                // '<' is shown as text.
                const std::size_t end = s.find(U'>', i + Open.size());
                if (end != std::u32string_view::npos) {
                    std::string value;
                    bool ascii = true;
                    for (std::size_t k = i + Open.size(); k < end; ++k) {
                        // The narrowing below keeps only the low byte, so U+0172 followed by "ed"
                        // would read as "red"; the flag rejects such a value.
                        if (s[k] > 0x7f) ascii = false;
                        value.push_back(static_cast<char>(s[k]));
                    }
                    if (ascii)
                        if (const auto c = ParseColor(value)) {
                            // Alpha is multiplied by the base colour's, not by the enclosing
                            // tag's, so nested tags do not fade each other: alpha digits 80 over a
                            // base alpha of 0.5 give about 0.25.
                            stack.push_back({c->r, c->g, c->b, c->a * baseColor.a});
                            i = end + 1;
                            continue;
                        }
                }
            } else if (!stack.empty() && StartsWith(s, i, Close)) {
                stack.pop_back();
                i += Close.size();
                continue;
            }
        }
        // A rejected tag gives up just its '<' here and scanning resumes at the next character, so
        // a valid tag further inside it is still found.
        out.push_back({s[i], stack.empty() ? baseColor : stack.back(), static_cast<int>(i)});
        ++i;
    }
    return out;
}

std::vector<RichText::Run> RichText::Parse(std::string_view utf8, Color baseColor) {
    std::vector<Run> runs;
    for (const Character& c : Characters(Utf8::Decode(utf8), baseColor, true)) {
        // Runs split on colour, not on tags, so an empty span or a tag repeating the current
        // colour leaves the text in one run.
        if (runs.empty() || runs.back().color != c.color) runs.push_back({{}, c.color});
        Utf8::Append(runs.back().text, c.code);
    }
    return runs;
}

std::string RichText::Strip(std::string_view utf8) {
    std::string out;
    for (const Character& c : Characters(Utf8::Decode(utf8), colors::White, true)) Utf8::Append(out, c.code);
    return out;
}

}  // namespace engine
