#include "frontends/recording/png_image.hpp"

#include <csetjmp>
#include <png.h>

#include "frontends/recording/output_file.hpp"

namespace frontends {

ErrorOr<void> write_png(std::FILE* stream, const machine::Picture& picture, Colour phosphor)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return Error("libpng could not start");
    }
    // libpng reports errors by longjmp; nothing with a destructor lives in this frame past here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return Error("libpng failed to write the image");
    }
    png_init_io(png, stream);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 1,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[2] = {{black.red, black.green, black.blue}, {phosphor.red, phosphor.green, phosphor.blue}};
    png_set_PLTE(png, info, palette, 2);
    // pHYs gives pixels per unit: fewer across than down makes a pixel narrower than tall.
    png_set_pHYs(png, info, pixel_aspect_height, pixel_aspect_width, PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    for (int y = 0; y < picture.height; ++y)
        png_write_row(png, picture.bits.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.stride));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return {};
}

ErrorOr<void> save_png(const std::string& path, const machine::Picture& picture, Colour phosphor)
{
    ErrorOr<OutputFile> file = OutputFile::create(path);
    if (file.is_error()) return file.error();
    if (const ErrorOr<void> written = write_png(file.value().stream(), picture, phosphor); written.is_error())
        return Error(path + ": " + written.error().message());
    return file.value().commit();
}

}  // namespace frontends
