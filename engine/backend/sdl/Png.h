#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// An RGBA8 picture read from or written to a PNG file (libpng). Rows run from the top.
struct Png {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width × height × 4

    /// Screens are opaque and written without their alpha; icons keep it.
    enum class Alpha { Drop, Keep };
    /// Writes the picture. False with a message naming the file when it cannot be written.
    bool Write(const std::string& path, std::string& error, Alpha alpha = Alpha::Drop) const;
    /// Reads any 8-bit PNG, expanded to RGBA.
    static bool Read(const std::string& path, Png& out, std::string& error);
};

}  // namespace engine
