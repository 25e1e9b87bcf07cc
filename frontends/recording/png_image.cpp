/*
 * Encodes a picture as a palette PNG through libpng and delivers it by way of an output file.
 * save_png creates that file, the OutputFile overload of write_png commits or discards it, and the
 * stream overload owns the libpng structs and the point that errors in write_image jump back to.
 * Rows go out from top to bottom, at one or two bits a pixel.
 */
#include "frontends/recording/png_image.hpp"

#include <algorithm>
#include <csetjmp>
#include <numeric>
#include <vector>
#include <png.h>

#include "frontends/recording/output_file.hpp"

namespace frontends {

namespace {

// The image itself, once libpng is ready; a libpng error leaves it by longjmp,
// so it holds nothing that needs destroying (`row` is the caller's).
void write_image(png_structp png, png_infop info, const machine::Picture& picture, Colour phosphor,
                 std::optional<PixelShape> pixel, std::vector<png_byte>& row)
{
    // One nonzero intense byte anywhere settles the whole image at two bits a pixel and three
    // palette entries, as the depth goes into the header before any row.
    const bool intense = std::any_of(picture.intense.begin(), picture.intense.end(), [](std::uint8_t b) { return b != 0; });
    const int levels = intense ? 3 : 2;
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height),
                 intense ? 2 : 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color palette[3];
    for (int level = 0; level < levels; ++level) {
        const Colour colour = level_colour(phosphor, static_cast<machine::Level>(level));
        palette[level] = {colour.red, colour.green, colour.blue};
    }
    png_set_PLTE(png, info, palette, levels);
    // pHYs gives pixels per unit: fewer across than down makes a pixel narrower than tall.
    const int across = pixel ? pixel->height : screen_aspect_height * picture.width;
    // For 720 x 348 with no `pixel`, across is 3 * 720 = 2160 and down is 4 * 348 = 1392; their
    // common divisor 48 leaves 45 to 29, a pixel 29 wide for 45 tall.
    const int down = pixel ? pixel->width : screen_aspect_width * picture.height;
    const int common = std::max(1, std::gcd(across, down));
    png_set_pHYs(png, info, static_cast<png_uint_32>(across / common), static_cast<png_uint_32>(down / common),
                 PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    if (intense) row.resize(static_cast<std::size_t>(picture.width + 3) / 4);
    for (int y = 0; y < picture.height; ++y) {
        if (!intense) {
            png_write_row(png, picture.bits.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.stride));
            continue;
        }
        // Pixels are ORed in below, so the previous row's must be cleared first.
        std::fill(row.begin(), row.end(), png_byte{0});
        for (int x = 0; x < picture.width; ++x) {
            const int index = picture.lit(x, y) ? (picture.bright(x, y) ? 2 : 1) : 0;
            // The leftmost pixel takes the top two bits: x = 5 with index 2 goes into byte 1,
            // shifted by 4, as 0x20.
            row[static_cast<std::size_t>(x / 4)] |= static_cast<png_byte>(index << (6 - 2 * (x % 4)));
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
}

}  // namespace

ErrorOr<void> write_png(std::FILE* stream, const machine::Picture& picture, Colour phosphor,
                        std::optional<PixelShape> pixel)
{
    // Declared before setjmp, so that a jump back leaves it alive and the return destroys it.
    std::vector<png_byte> row;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return Error("libpng could not start");
    }
    // libpng reports errors by longjmp back here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Error("libpng failed to write the image");
    }
    png_init_io(png, stream);
    write_image(png, info, picture, phosphor, pixel, row);
    png_destroy_write_struct(&png, &info);
    return {};
}

ErrorOr<void> write_png(OutputFile& file, const machine::Picture& picture, Colour phosphor,
                        std::optional<PixelShape> pixel)
{
    if (const ErrorOr<void> written = write_png(file.stream(), picture, phosphor, pixel); written.is_error()) {
        // The stream's error state and reason are read before discard closes it.
        const Error error = std::ferror(file.stream()) ? file.write_failure() : Error(file.target() + ": " + written.error().message());
        file.discard();
        return error;
    }
    // Data may still sit in the stream's buffer, so a write can first fail here.
    return file.commit();
}

ErrorOr<void> save_png(const std::string& path, const machine::Picture& picture, Colour phosphor)
{
    ErrorOr<OutputFile> file = OutputFile::create(path);
    if (file.is_error()) return file.error();
    return write_png(file.value(), picture, phosphor);
}

}  // namespace frontends
