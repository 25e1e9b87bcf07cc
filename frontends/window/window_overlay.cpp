#include "frontends/window/window_overlay.hpp"

#include <algorithm>

#include "frontends/window/picture_texels.hpp"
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
    image.width = static_cast<int>(columns) * glyph_width + 2 * margin;
    image.height = static_cast<int>(lines.size()) * machine::glyph_lines + 2 * margin;
    image.texels.assign(static_cast<std::size_t>(image.width * image.height), backdrop);
    const std::uint32_t lit = argb(ink);
    for (std::size_t row = 0; row < lines.size(); ++row) {
        for (std::size_t column = 0; column < lines[row].size(); ++column) {
            const auto& glyph = machine::character_rom[static_cast<unsigned char>(lines[row][column])];
            for (int line = 0; line < machine::glyph_lines; ++line) {
                const int y = margin + static_cast<int>(row) * machine::glyph_lines + line;
                for (int dot = 0; dot < glyph_width; ++dot) {
                    if ((glyph[line] & (0x80 >> dot)) == 0) continue;
                    const int x = margin + static_cast<int>(column) * glyph_width + dot;
                    image.texels[static_cast<std::size_t>(y * image.width + x)] = lit;
                }
            }
        }
    }
    return image;
}

void Overlay::show(std::vector<std::string> lines, Colour ink, std::optional<Clock::duration> lasting)
{
    image_ = draw_overlay_text(lines, ink);
    texture_stale_ = true;
    ends_at_ = lasting ? std::optional(Clock::now() + *lasting) : std::nullopt;
    help_ = false;
}

void Overlay::hide()
{
    image_ = {};
    ends_at_.reset();
    help_ = false;
}

bool Overlay::ran_out()
{
    if (!ends_at_ || Clock::now() < *ends_at_) return false;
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
        if (texture_ == nullptr) return;
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
        SDL_UpdateTexture(texture_, nullptr, image_.texels.data(), image_.width * 4);
        texture_stale_ = false;
    }
    // Whole dots, as large as the window allows up to the card's own scale.
    const int scale = std::max(1, std::min({height / 540, width / image_.width, 2}));
    const SDL_Rect destination{8 * scale, 8 * scale, image_.width * scale, image_.height * scale};
    SDL_RenderCopy(renderer, texture_, nullptr, &destination);
}

void Overlay::forget_texture()
{
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    texture_stale_ = !image_.texels.empty();
}

}  // namespace frontends
