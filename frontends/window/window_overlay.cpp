/*
 * Turns text into small ARGB images and lays them over the picture. The drawing functions build an
 * image; show, show_image and hide swap it in or out and drop the colours mapped from the old one,
 * and placement computes its rectangle afresh for each window size. From there draw goes through
 * an SDL texture made when first needed, while blend mixes the texels into a pixel buffer by way
 * of colours mapped to that buffer's format. A standing note is kept apart, and hide brings it
 * back.
 */
#include "frontends/window/window_overlay.hpp"

#include <algorithm>
#include <cstdio>

#include "frontends/common/picture_texels.hpp"
#include "machine/character_rom.hpp"

namespace frontends {

namespace {

constexpr int glyph_width = 8;
constexpr int margin = 4;                         // dots around the text
constexpr std::uint32_t backdrop = 0xC0000000u;  // three quarters opaque black

}  // namespace

OverlayImage draw_overlay_text(const std::vector<std::string>& lines, Colour ink)
{
    OverlayImage image;
    if (lines.empty()) return image;
    std::size_t columns = 0;
    for (const std::string& line : lines) columns = std::max(columns, line.size());
    // One line of ten characters makes 10 * 8 + 2 * 4 = 88 dots across; the longest line sets the
    // width for all.
    image.width = static_cast<int>(columns) * glyph_width + 2 * margin;
    image.height = static_cast<int>(lines.size()) * machine::glyph_lines + 2 * margin;
    image.texels.assign(static_cast<std::size_t>(image.width * image.height), backdrop);
    const std::uint32_t lit = argb(ink);
    for (std::size_t row = 0; row < lines.size(); ++row) {
        for (std::size_t column = 0; column < lines[row].size(); ++column) {
            // Without the cast a character above 127 would be negative where char is signed, and
            // would index before the table.
            const auto& glyph = machine::character_rom[static_cast<unsigned char>(lines[row][column])];
            for (int line = 0; line < machine::glyph_lines; ++line) {
                const int y = margin + static_cast<int>(row) * machine::glyph_lines + line;
                for (int dot = 0; dot < glyph_width; ++dot) {
                    // The top bit is the leftmost dot.
                    if ((glyph[line] & (0x80 >> dot)) == 0) continue;
                    const int x = margin + static_cast<int>(column) * glyph_width + dot;
                    image.texels[static_cast<std::size_t>(y * image.width + x)] = lit;
                }
            }
        }
    }
    return image;
}

OverlayImage draw_timeline_bar(const Timeline& timeline, double seconds, Colour ink)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.2f s   frame %llu of %llu reached", seconds,
                  static_cast<unsigned long long>(timeline.frame), static_cast<unsigned long long>(timeline.latest_frame));
    OverlayImage image = draw_overlay_text({text}, ink);
    constexpr int width = 704, strip = 6;
    // The text image ends in its own margin, so the strip starts right below it with no extra gap.
    const int strip_top = image.height;
    OverlayImage bar;
    bar.width = width;
    bar.height = image.height + strip + margin;
    bar.texels.assign(static_cast<std::size_t>(bar.width * bar.height), backdrop);
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.texels.begin() + y * image.width, std::min(image.width, width),
                    bar.texels.begin() + y * width);
    // The strip spans the run reached; the frame shown is the end of its lit part.
    const int inner = width - 2 * margin;
    // Maps a frame to a distance along the 696 dots inside the margins: frame 150 of 600 gives 150
    // * 696 / 600 = 174. A run still at frame 0 gives 0 rather than dividing by zero, and a frame
    // past the latest is held at the end.
    const auto x_of = [&](std::uint64_t frame) {
        if (timeline.latest_frame == 0) return 0;
        return static_cast<int>(static_cast<double>(std::min(frame, timeline.latest_frame)) * inner /
                                static_cast<double>(timeline.latest_frame));
    };
    const Colour dim{static_cast<std::uint8_t>(ink.red / 3), static_cast<std::uint8_t>(ink.green / 3),
                     static_cast<std::uint8_t>(ink.blue / 3)};
    const int shown = x_of(timeline.frame);
    for (int y = strip_top; y < strip_top + strip; ++y)
        for (int x = 0; x < inner; ++x)
            bar.texels[static_cast<std::size_t>(y * width + margin + x)] = argb(x < shown ? ink : dim);
    // A tick is two dots wide, cut to one at either end of the strip: a key at the latest frame
    // maps to 696 and lights only 695. Its two extra rows above and below fall within the margins.
    for (const std::uint64_t key : timeline.key_frames)
        for (int y = strip_top - 2; y < strip_top + strip + 2; ++y)
            for (int x = std::max(0, x_of(key) - 1); x <= std::min(inner - 1, x_of(key)); ++x)
                bar.texels[static_cast<std::size_t>(y * width + margin + x)] = 0xFFFFFFFFu;
    return bar;
}

void Overlay::show_image(OverlayImage image)
{
    image_ = std::move(image);
    // blend maps the colours again only when this is empty or the format differs, so each new
    // image must clear it.
    mapped_.clear();
    ++generation_;
    texture_stale_ = true;
    ends_at_.reset();
    help_ = false;
    standing_shown_ = false;
}

void Overlay::show(std::vector<std::string> lines, Colour ink, std::optional<Clock::duration> lasting)
{
    image_ = draw_overlay_text(lines, ink);
    mapped_.clear();
    ++generation_;
    texture_stale_ = true;
    ends_at_ = lasting ? std::optional(Clock::now() + *lasting) : std::nullopt;
    help_ = false;
    standing_shown_ = false;
}

void Overlay::hide()
{
    // show takes a copy, so the note stays for next time. It also resets the flag, which is why
    // the flag is set after the call.
    if (!standing_.empty()) {
        show(standing_, standing_ink_, std::nullopt);
        standing_shown_ = true;
        return;
    }
    image_ = {};
    mapped_.clear();
    ++generation_;
    ends_at_.reset();
    help_ = false;
    standing_shown_ = false;
}

void Overlay::set_standing(std::vector<std::string> lines, Colour ink)
{
    standing_ = std::move(lines);
    standing_ink_ = ink;
    // Over nothing, or over the standing note it replaces; anything else keeps its place.
    if (image_.texels.empty() || standing_shown_) hide();
}

bool Overlay::ran_out()
{
    if (!ends_at_ || Clock::now() < *ends_at_) return false;
    // hide clears the end time, so the next call returns false.
    hide();
    return true;
}

void Overlay::draw(SDL_Renderer* renderer, int width, int height)
{
    if (image_.texels.empty()) return;
    if (texture_stale_) {
        forget_texture();
        texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image_.width,
                                     image_.height);
        // The stale flag stays set, so the next draw tries again.
        if (texture_ == nullptr) return;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        SDL_UpdateTexture(texture_, nullptr, image_.texels.data(), image_.width * 4);
        texture_stale_ = false;
    }
    const SDL_Rect destination = placement(width, height);
    SDL_RenderCopy(renderer, texture_, nullptr, &destination);
}

SDL_Rect Overlay::placement(int width, int height) const
{
    if (image_.texels.empty()) return {0, 0, 0, 0};
    // Whole dots, as large as the window allows up to the card's own scale.
    // Along the top right at the card's own scale: at twice it a panel that
    // wide would reach over the notes along the top left.
    const int largest = anchor_ == Anchor::top_right ? 1 : 2;
    // For an image 704 dots wide, not at the top right, a 1920 x 1080 window gives min(2, 2, 2) =
    // 2; at 1000 wide it falls to 1. A window too small for even that still gets scale 1, and the
    // overlay runs past its edge.
    const int scale = std::max(1, std::min({height / 540, width / image_.width, largest}));
    const int y = anchor_ == Anchor::bottom ? height - (image_.height + 8) * scale : 8 * scale;
    const int x = anchor_ == Anchor::top_right ? width - (image_.width + 8) * scale : 8 * scale;
    return {std::max(0, x), std::max(0, y), image_.width * scale, image_.height * scale};
}

void Overlay::blend(const PixelBuffer& buffer, const SDL_PixelFormat& format, int top, int bottom)
{
    if (image_.texels.empty()) return;
    if (mapped_.empty() || mapped_format_ != format.format) {
        mapped_.resize(image_.texels.size());
        for (std::size_t i = 0; i < image_.texels.size(); ++i) {
            const std::uint32_t texel = image_.texels[i];
            mapped_[i] = SDL_MapRGB(&format, texel >> 16 & 0xFF, texel >> 8 & 0xFF, texel & 0xFF);
        }
        mapped_format_ = format.format;
    }
    const SDL_Rect place = placement(buffer.width, buffer.height);
    // placement made the width a whole multiple, so this division gives back its exact scale.
    const int scale = place.w / image_.width;
    const int right = std::min(place.x + place.w, buffer.width);
    for (int y = std::max(top, place.y); y < std::min({bottom, place.y + place.h, buffer.height}); ++y) {
        auto* out = buffer.row(y);
        const std::size_t row = static_cast<std::size_t>((y - place.y) / scale) * static_cast<std::size_t>(image_.width);
        for (int x = place.x; x < right; ++x) {
            const std::size_t i = row + static_cast<std::size_t>((x - place.x) / scale);
            // Alpha out of 255 as a share out of 256: opaque covers entirely.
            const std::uint32_t alpha = image_.texels[i] >> 24;
            // 192 becomes 193, 255 becomes 256 and 0 stays 0.
            out[x] = mix_texels(out[x], mapped_[i], alpha + (alpha >> 7));
        }
    }
}

void Overlay::forget_texture()
{
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    // With nothing shown there is no texture to remake; the next show marks it stale itself.
    texture_stale_ = !image_.texels.empty();
}

}  // namespace frontends
