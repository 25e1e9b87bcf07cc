#pragma once
// Words over the picture: the help, brief notes on what a hotkey did, and
// a note that stands while the run is paused.
// Drawn into the window after the picture, in the card's own character
// generator, never into the card's picture, a recording or a screenshot:
// through SDL's renderer, or blended into the window's own surface.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "frontends/common/phosphor.hpp"
#include "frontends/common/run_session.hpp"
#include "frontends/window/picture_scaler.hpp"

namespace frontends {

// The lines as ARGB8888 texels, 8 x 14 dots a character, on translucent black.
struct OverlayImage {
    int width = 0, height = 0;
    std::vector<std::uint32_t> texels;
};
OverlayImage draw_overlay_text(const std::vector<std::string>& lines, Colour ink);

// The timeline's bar, 704 dots wide: a line of text over a strip of the run
// reached, lit up to the frame shown, with a bright tick at each key pressed.
OverlayImage draw_timeline_bar(const Timeline& timeline, double seconds, Colour ink);

class Overlay {
public:
    using Clock = std::chrono::steady_clock;

    // Where it goes: the window's top left or top right corner, or along its bottom edge.
    enum class Anchor { top_left, top_right, bottom };

    explicit Overlay(Anchor anchor = Anchor::top_left) : anchor_(anchor) {}
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;
    ~Overlay() { forget_texture(); }

    // Shows `lines` until `lasting` has passed, or until hidden when it is unset.
    void show(std::vector<std::string> lines, Colour ink, std::optional<Clock::duration> lasting);
    // Shows a picture of its own until hidden.
    void show_image(OverlayImage image);
    bool showing() const { return !image_.texels.empty(); }
    // Hides what is shown: the standing note, if there is one, shows again.
    void hide();
    // A note that stands while nothing else is shown (the pause's): it comes
    // back once a brief note runs out or the help is hidden. No lines, none.
    void set_standing(std::vector<std::string> lines, Colour ink);
    bool showing_help() const { return help_; }
    void set_help(bool help) { help_ = help; }
    // True, once, when a brief note has run out: the window needs drawing again.
    bool ran_out();
    // When the note under way runs out, if it does.
    std::optional<Clock::time_point> ends_at() const { return ends_at_; }
    // Counts each show and hide: what is shown changed when this did.
    std::uint64_t generation() const { return generation_; }
    // Where it goes in a window `width` x `height`; empty when nothing shows.
    SDL_Rect placement(int width, int height) const;
    void draw(SDL_Renderer* renderer, int width, int height);
    // Blends it over rows [top, bottom) of `buffer`, pixels of `format`,
    // which must hold the picture alone there.
    void blend(const PixelBuffer& buffer, const SDL_PixelFormat& format, int top, int bottom);
    // The renderer lost its textures: make the overlay's afresh.
    void forget_texture();

private:
    Anchor anchor_;
    OverlayImage image_;
    bool texture_stale_ = false;
    SDL_Texture* texture_ = nullptr;
    std::vector<std::uint32_t> mapped_;  // `image_`'s colours in `mapped_format_`, for blending
    std::uint32_t mapped_format_ = SDL_PIXELFORMAT_UNKNOWN;
    std::uint64_t generation_ = 0;
    std::optional<Clock::time_point> ends_at_;
    bool help_ = false;  // what is shown is the help
    std::vector<std::string> standing_;
    Colour standing_ink_;
    bool standing_shown_ = false;  // what is shown is the standing note
};

}  // namespace frontends
