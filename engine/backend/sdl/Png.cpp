/*
 * Writes and reads PNG files through libpng. Write checks the picture, opens the file and passes
 * it with a row buffer to Encode, which guards WriteRows against libpng's error jumps. Read uses
 * libpng's simplified API instead, which reports failure by return value and needs no setjmp.
 */
#include "engine/backend/sdl/Png.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include <png.h>

namespace engine {
namespace {
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The row's size also tells WriteRows the format: a width of 100 gives 400 bytes with alpha and
// 300 without.
std::size_t RowBytes(int width, Png::Alpha alpha) {
    return static_cast<std::size_t>(width) * (alpha == Png::Alpha::Keep ? 4 : 3);
}

// The header and rows, RGBA or RGB as `row` has room for.
void WriteRows(png_structp png, png_infop info, int width, int height,
               const std::vector<std::uint8_t>& pixels, std::vector<std::uint8_t>& row) {
    const std::size_t channels = row.size() / static_cast<std::size_t>(width);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const auto w = static_cast<std::size_t>(width);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        const std::uint8_t* src = pixels.data() + y * w * 4;
        // Source pixels are 4 bytes apart; with three channels the copy stops before the alpha
        // byte.
        for (std::size_t x = 0; x < w; ++x) std::memcpy(&row[x * channels], src + x * 4, channels);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
}

// libpng's errors jump back to the setjmp here; everything that needs freeing is made by the
// caller, so that the jump skips no destructor.
bool Encode(std::FILE* file, int width, int height, const std::vector<std::uint8_t>& pixels,
            std::vector<std::uint8_t>& row, std::string& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Null when either allocation failed; the destroy call accepts a null png pointer.
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        error = "out of memory";
        return false;
    }
    // Must be set before the first libpng call that can fail on writing, as the error jump needs a
    // live frame to return to.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        error = "libpng failed";
        return false;
    }
    png_init_io(png, file);
    WriteRows(png, info, width, height, pixels, row);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool Png::Write(const std::string& path, std::string& error, Alpha alpha) const {
    // WriteRows indexes the pixels without bounds checks and divides by the width, so both are
    // settled here.
    if (width <= 0 || height <= 0 ||
        pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        error = "no picture to write to " + path;
        return false;
    }
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::vector<std::uint8_t> row(RowBytes(width, alpha));
    if (!Encode(file.get(), width, height, pixels, row, error)) {
        error += " writing " + path;
        return false;
    }
    // Buffered bytes may reach the disk only now, so a full disk can show up here; FileCloser
    // ignores what fclose returns.
    if (std::fflush(file.get()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool Png::Read(const std::string& path, Png& out, std::string& error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Reads just the header, which fills in the width and height.
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = "cannot read " + path + ": " + image.message;
        return false;
    }
    // Set before the size is computed, because PNG_IMAGE_SIZE depends on the format.
    image.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows. On failure `out` already has its new dimensions
    // and buffer, so its contents count only when Read returns true.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) {
        error = "cannot read " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace engine
