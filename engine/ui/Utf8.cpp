/*
 * Converts between UTF-8 bytes and code points. Decode and Length walk the text with the same
 * DecodeAt steps, so they skip the same stray bytes and end at the same cut-off sequence; a change
 * to one loop needs the same change in the other. Encode passes each code point to Append, which
 * picks one to four bytes by its size.
 */
#include "engine/ui/Utf8.h"

namespace engine {
namespace {

// Decodes the code point at `i`; returns its byte length, or 0 for a stray byte (skipped) and
// -1 for a sequence cut off by the end of the text.
int DecodeAt(std::string_view s, std::size_t i, char32_t& cp) {
    // Plain char may be signed, and a byte from 0x80 up would then turn negative and match the
    // wrong branch.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    int len = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if ((c >> 5) == 0x6) {
        cp = c & 0x1f;
        len = 2;
    } else if ((c >> 4) == 0xe) {
        cp = c & 0x0f;
        len = 3;
    } else if ((c >> 3) == 0x1e) {
        cp = c & 0x07;
        len = 4;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to len - 1 bytes past i.
    if (i + static_cast<std::size_t>(len) > s.size()) return -1;
    // Each further byte adds its low six bits: E3 81 82 starts as 0x3, becomes 0xC1, then 0x3042.
    for (int k = 1; k < len; ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3f);
    return len;
}

}  // namespace

std::u32string Utf8::Decode(std::string_view s) {
    std::u32string out;
    // A code point takes at least one byte, so the byte count is always enough room.
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const int len = DecodeAt(s, i, cp);
        // The code points read before the cut are kept.
        if (len < 0) break;
        if (len == 0) {
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::size_t Utf8::Length(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = 0;
        const int len = DecodeAt(s, i, cp);
        if (len < 0) break;
        if (len == 0) {
            ++i;
            continue;
        }
        ++n;
        i += static_cast<std::size_t>(len);
    }
    return n;
}

void Utf8::Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        // U+00E9 gives C3 (0xC0 | 3) and then A9 (0x80 | 0x29).
        out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    }
}

std::string Utf8::Encode(std::u32string_view text) {
    std::string out;
    // Enough for ASCII only; longer sequences make the string grow.
    out.reserve(text.size());
    for (char32_t cp : text) Append(out, cp);
    return out;
}

}  // namespace engine
