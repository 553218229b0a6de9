#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

/// UTF-8 to code points and back. Text widgets count characters as code points; a broken
/// sequence is dropped rather than shown as garbage.
class Utf8 {
public:
    static std::u32string Decode(std::string_view utf8);
    static std::string Encode(std::u32string_view text);
    static void Append(std::string& out, char32_t c);
    /// Number of code points, counted as `Decode` would.
    static std::size_t Length(std::string_view utf8);
};

}  // namespace engine
