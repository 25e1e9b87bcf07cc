#pragma once
// The card's picture in an SDL2 window, and the keys pressed in it.
//
// Host keys, which never reach the PC (window_keys.hpp): fullscreen, a
// screenshot, pause, the phosphor, the speed, the help. The title says how
// the run goes; a note over the picture says what a hotkey did. Closing the
// window ends the run at once. Once the run is over the window stays on the
// final screen, its cursor blinking, until a key or a close.
//
// With a graphics processor SDL's renderer scales the picture; without one
// (SDL's software renderer, or OpenGL rasterised on the processor) the window
// scales only the rows that changed into its own surface, which costs a
// small share of what a renderer's full frames do. A renderer named in
// SDL_RENDER_DRIVER is used all the same. The notes go over the picture on
// either path. With an afterglow both draw the phosphor's fading glow
// instead of the card's picture, and only its rows that changed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>

#include "frontends/common/changed_rows.hpp"
#include "frontends/common/error_or.hpp"
#include "frontends/common/frame_pacer.hpp"
#include "frontends/common/front_end.hpp"
#include "frontends/common/phosphor.hpp"
#include "frontends/window/afterglow.hpp"
#include "frontends/window/picture_scaler.hpp"
#include "frontends/common/picture_texels.hpp"
#include "frontends/common/host_keys.hpp"
#include "frontends/common/write_glow.hpp"
#include "frontends/recording/recording_view.hpp"
#include "frontends/window/window_layout.hpp"
#include "frontends/window/window_overlay.hpp"
#include "frontends/window/window_status.hpp"
#include "machine/text_screen.hpp"

namespace frontends {

class WindowDisplay : public FrontEnd {
public:
    static constexpr const char* title = "hgcdemo";

    // Opens the window, showing the phosphor's afterglow with its time
    // constant in milliseconds if one is given; an error when SDL cannot.
    static ErrorOr<std::unique_ptr<WindowDisplay>> open(Colour phosphor, LayoutChoice layout,
                                                        std::optional<double> afterglow_ms);
    ~WindowDisplay() override;

    void on_frame(const machine::Frame& frame) override;
    void take_input(RunSession& session) override;
    void wait_for_input() override;
    void show_status(const RunStatus& status) override;
    FinalScreen final_screen() const override { return FinalScreen::until_key; }

private:
    WindowDisplay(SDL_Window* window, SDL_Renderer* renderer, Colour phosphor, LayoutChoice layout,
                  std::optional<double> afterglow_ms);
    // Takes one event; a close ends the run.
    void handle_event(const SDL_Event& event, RunSession& session);
    bool handle_hotkey(const SDL_KeyboardEvent& key, RunSession& session);
    void run_host_action(HostAction action, RunSession& session);
    void note(std::string text);  // briefly over the picture
    // The timeline's bar while paused, for the frame shown; none while running.
    void update_bar(const RunSession& session);
    // The command line that opens the run at the frame shown, to the clipboard.
    void copy_moment(const RunSession& session);
    void show_pause();  // the pause's standing note, or none
    void save_screenshot();
    void upload();  // `picture_` into the texture
    void present();
    void present_with_renderer();
    void present_on_surface();
    SDL_Texture* blown_up(const PictureLayout& layout);
    // The next of the picture, the banks and both; the writes watched while the banks show.
    void next_view(RunSession& session);
    // The card's panel for the moment shown, when it is asked for.
    void update_panel(const RunSession& session);
    // The glow of the writes over the bank view's bytes, `scale_x` x `scale_y`
    // window dots a view dot from (`left`, `top`), through `put`.
    template <typename Put>
    void paint_write_glow(int left, int top, double scale_x, double scale_y, Put put) const;
    LayoutChoice view_layout() const;
    // The glow's colours in `format`, or in ARGB8888 when null.
    const GlowRamp& glow_ramp(const SDL_PixelFormat* format);

    SDL_Window* window_;
    SDL_Renderer* renderer_;  // null when the window draws into its own surface
    SDL_Surface* shadow_ = nullptr;  // a 32-bit copy of a surface of another depth
    PictureScaler scaler_;
    // The notes over the picture, and the timeline's bar along its bottom
    // while paused; where the surface holds each, and which showing of it.
    struct DrawnOverlay {
        SDL_Rect at{0, 0, 0, 0};
        std::uint64_t generation = 0;
    };
    DrawnOverlay overlays_drawn_[3];
    SDL_Texture* picture_texture_ = nullptr;
    SDL_Texture* blown_up_ = nullptr;  // the picture at whole-number scale, smoothed from there
    int blown_up_width_ = 0, blown_up_height_ = 0;
    RunStatus status_;  // as the session last told it
    Overlay overlay_;
    Overlay bar_{Overlay::Anchor::bottom};
    Overlay panel_{Overlay::Anchor::top_right};  // the card's registers and beam, while asked for
    bool panel_wanted_ = false;
    std::vector<std::string> panel_lines_;  // what it shows
    FramePacer panel_pacer_;
    std::uint64_t bar_frame_ = 0;  // the frame the bar was drawn for
    Colour phosphor_;
    LayoutChoice layout_;
    machine::Picture picture_;  // the card's picture last finished
    ViewDrawer view_{RecordingView::card};
    machine::Picture view_picture_;  // the banks or both, as `view_` draws them
    // What the window shows: the card's picture, or the view of it.
    const machine::Picture& shown() const { return view_.view() == RecordingView::card ? picture_ : view_picture_; }
    WriteGlow write_glow_;      // while the banks show
    ChangedRows changed_;       // its rows that changed since the surface was drawn
    TexelExpander texels_;
    std::optional<double> afterglow_ms_;
    std::optional<Afterglow> afterglow_;        // shown instead of `picture_` when asked for
    std::optional<std::uint64_t> glow_frame_end_;  // when the frame the glow last took ended
    std::optional<GlowRamp> ramp_;
    Colour ramp_phosphor_;  // what `ramp_` was made for
    Uint32 ramp_format_ = SDL_PIXELFORMAT_UNKNOWN;
    bool stale_ = true;           // the window needs drawing again
    bool texture_stale_ = false;  // the texture does not hold `picture_` yet
    FramePacer pacer_;
};

}  // namespace frontends
