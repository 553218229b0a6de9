// tovira-icon: writes the game's icon as a PNG of the given size, at build time, for the
// desktop's icon theme. Usage: tovira-icon SIZE FILE
#include <cstdlib>
#include <iostream>
#include <string>

#include "content/kit/AppIcon.h"
#include "engine/backend/sdl/Png.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tovira-icon SIZE FILE\n";
        return 2;
    }
    char* end = nullptr;
    const long size = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || size < 16 || size > 1024) {
        std::cerr << "tovira-icon: SIZE \"" << argv[1] << "\" is not a number from 16 to 1024\n";
        return 2;
    }
    engine::Png png;
    png.width = png.height = static_cast<int>(size);
    png.pixels = tovira::content::PaintAppIcon(png.width);
    std::string error;
    if (!png.Write(argv[2], error, engine::Png::Alpha::Keep)) {
        std::cerr << "tovira-icon: " << error << "\n";
        return 1;
    }
    return 0;
}
