/*
 * Refuses an output path whose extension, lowercased, is in a table of picture extensions under
 * another format than the one being written. The check works on the path's text alone and touches
 * no file. An extension the table does not list passes.
 */
#include "frontends/recording/output_name.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string_view>

namespace frontends {

namespace {

// Several extensions share one `name`, and check_output_name compares that name with "GIF" and
// "PNG", so those spellings must stay the same in both places.
struct PictureFormat {
    std::string_view extension, name;
};

// The picture formats a name is likely to say: those viewers and converters know.
constexpr std::array<PictureFormat, 24> picture_formats{{
    {"gif", "GIF"},   {"png", "PNG"},   {"apng", "PNG"},  {"jpg", "JPEG"},  {"jpeg", "JPEG"}, {"jpe", "JPEG"},
    {"jfif", "JPEG"}, {"bmp", "BMP"},   {"tif", "TIFF"},  {"tiff", "TIFF"}, {"webp", "WebP"}, {"avif", "AVIF"},
    {"heic", "HEIF"}, {"heif", "HEIF"}, {"jxl", "JPEG XL"}, {"jp2", "JPEG 2000"}, {"ico", "icon"}, {"tga", "TGA"},
    {"ppm", "PPM"},   {"pgm", "PGM"},   {"pbm", "PBM"},   {"pnm", "PNM"},   {"pcx", "PCX"},   {"svg", "SVG"},
}};

std::string_view writes(OutputFormat format)
{
    switch (format) {
    case OutputFormat::gif: return "a GIF";
    case OutputFormat::png: return "a PNG";
    case OutputFormat::trace: break;
    }
    return "a text trace";
}

}  // namespace

ErrorOr<void> check_output_name(const std::string& option, const std::string& path, OutputFormat format)
{
    std::string extension = std::filesystem::path(path).extension().string();
    if (extension.empty()) return {};
    extension.erase(0, 1);  // the dot
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto named = std::find_if(picture_formats.begin(), picture_formats.end(),
                                    [&extension](const PictureFormat& known) { return known.extension == extension; });
    if (named == picture_formats.end()) return {};
    // A trace matches neither case, so a listed extension is refused for it: `run.GIF` becomes
    // `gif`, is found as GIF, and gives an error.
    if ((format == OutputFormat::gif && named->name == "GIF") || (format == OutputFormat::png && named->name == "PNG"))
        return {};
    return Error(option + " " + path + ": the name says " + std::string(named->name) + ", but " + option + " writes " +
                 std::string(writes(format)));
}

}  // namespace frontends
