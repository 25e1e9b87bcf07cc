/*
 * Shows a running machine in an SDL window, either with textures through a renderer or, when
 * `renderer_` is null, by scaling straight into the window's surface. Frames, events and status
 * changes mark what is out of date: `stale_` for the window, `texture_stale_` for the picture
 * texture. `present` then draws, held back by the pacer while the machine runs and at once while
 * it is paused. Notes, the card panel and the timeline bar are overlays laid over the scaled
 * picture, so they stay out of the picture that is kept for screenshots.
 */
#include "frontends/window/window_display.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <SDL_opengl.h>

#include "frontends/common/card_panel_text.hpp"
#include "frontends/common/run_session.hpp"
#include "frontends/recording/png_image.hpp"
#include "frontends/window/window_desktop.hpp"
#include "frontends/window/window_icon.hpp"
#include "frontends/common/host_keys.hpp"
#include "frontends/window/window_title.hpp"

namespace frontends {

namespace {

constexpr int corrected_width = 720, corrected_height = 540;  // the card's picture on a 4:3 screen
constexpr int square_height = 348;

// SDL's video drivers that put a window where nobody sees it.
bool shows_nothing(const std::string& driver)
{
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// SDL_VIDEODRIVER, a list separated by commas, names `driver`.
bool asked_for(const std::string& driver)
{
    const char* list = std::getenv("SDL_VIDEODRIVER");
    for (std::string rest = list != nullptr ? list : ""; !rest.empty();) {
        const std::size_t comma = rest.find(',');
        // When no comma is left `comma` is `npos`, so `substr` takes the whole rest, and the next
        // step empties it and ends the loop.
        if (SDL_strcasecmp(rest.substr(0, comma).c_str(), driver.c_str()) == 0) return true;
        rest = comma == std::string::npos ? "" : rest.substr(comma + 1);
    }
    return false;
}

// SDL's software renderer, or OpenGL from one of Mesa's rasterisers that run on the processor.
bool draws_on_processor(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    // A renderer that cannot be described counts as drawing on the processor, which sends `open`
    // to the surface path.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
    // The prefix also matches SDL's OpenGL ES renderers; any other accelerated renderer is taken
    // at its word.
    if (std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const GLubyte*(APIENTRY*)(GLenum);
    // Looked up through SDL at run time, so this code needs no direct link to OpenGL. Without the
    // function or a name the renderer is kept as it is.
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = get_string != nullptr ? reinterpret_cast<const char*>(get_string(GL_RENDERER)) : nullptr;
    if (name == nullptr) return false;
    for (const char* rasteriser : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (std::strstr(name, rasteriser) != nullptr) return true;
    return false;
}

Error open_failed()
{
    // The message is read before the subsystem is shut down, so that shutting down cannot replace
    // it. Callers destroy their window before they come here.
    Error error(std::string("no window: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return error;
}

}  // namespace

// Returns a display whose window is already on screen, or an error after undoing what had been
// started. Whether a renderer is kept is settled here and holds for the life of the window.
ErrorOr<std::unique_ptr<WindowDisplay>> WindowDisplay::open(Colour phosphor, LayoutChoice layout,
                                                            std::optional<double> afterglow_ms)
{
    // SIGINT and SIGTERM are the program's own to handle, not SDL's.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (ErrorOr<void> started = start_video(); started.is_error()) return started.error();
    // Without a desktop SDL falls back on a driver that shows nothing: a
    // window there would wait for keys nobody can press.
    if (const std::string driver = SDL_GetCurrentVideoDriver(); shows_nothing(driver) && !asked_for(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return Error("no window: no desktop to show one on (SDL found only its \"" + driver + "\" video driver)");
    }
    int width = corrected_width, height = layout.square_pixels ? square_height : corrected_height;
    // Twice the size when the desktop has room for it.
    SDL_Rect desktop;
    // The corrected shape needs 1440 by 1080 usable pixels to be doubled; a work area of 1920 by
    // 1040 keeps the single size.
    if (SDL_GetDisplayUsableBounds(0, &desktop) == 0 && desktop.w >= 2 * width && desktop.h >= 2 * height) {
        width *= 2;
        height *= 2;
    }
    constexpr Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // The renderer is tried in a hidden, untitled window; one that draws on the
    // processor gives way to a fresh window drawing into its own surface.
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          flags | SDL_WINDOW_HIDDEN);
    if (window == nullptr) return open_failed();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // A renderer named through the hint is kept even when it draws on the processor; only SDL's
    // own choice is judged.
    if (renderer == nullptr || ((named == nullptr || *named == '\0') && draws_on_processor(renderer))) {
        if (renderer != nullptr) SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        // SDL does not allow a window's surface to be combined with a renderer on the same window,
        // so this one is not used again.
        SDL_DestroyWindow(window);
        // The window's own frame buffer, not a texture SDL would draw it through.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
        if (window == nullptr) return open_failed();
        // Asked for now, so that a window without a usable surface fails here with an error and
        // not at the first draw.
        if (SDL_GetWindowSurface(window) == nullptr) {
            SDL_DestroyWindow(window);
            return open_failed();
        }
    } else {
        set_window_title(window, title);
        SDL_ShowWindow(window);
    }
    // From here the display owns the window, the renderer if there is one, and the video
    // subsystem; its destructor gives them back.
    return std::unique_ptr<WindowDisplay>(new WindowDisplay(window, renderer, phosphor, layout, afterglow_ms));
}

WindowDisplay::WindowDisplay(SDL_Window* window, SDL_Renderer* renderer, Colour phosphor, LayoutChoice layout,
                             std::optional<double> afterglow_ms)
    : window_(window), renderer_(renderer), phosphor_(phosphor), layout_(layout)
{
    // Milliseconds become seconds, 250 giving 0.25. The value as given is kept too, for the
    // command line that `copy_moment` writes.
    if (afterglow_ms) afterglow_.emplace(*afterglow_ms / 1000);
    afterglow_ms_ = afterglow_ms;
    SDL_StopTextInput();  // keys go to the PC by position; no text events wanted
    IconPixels icon = draw_icon();
    // The surface borrows the memory of `icon`, which therefore has to outlive it.
    if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.data(), icon_size, icon_size, 32, icon_size * 4,
                                                                  SDL_PIXELFORMAT_ARGB8888)) {
        SDL_SetWindowIcon(window_, surface);  // copied by SDL
        SDL_FreeSurface(surface);
    }
}

// Releases the renderer before its window and the video subsystem last, since each depends on the
// one after it.
WindowDisplay::~WindowDisplay()
{
    if (blown_up_ != nullptr) SDL_DestroyTexture(blown_up_);
    if (picture_texture_ != nullptr) SDL_DestroyTexture(picture_texture_);
    if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
    overlay_.forget_texture();  // before the renderer, which frees its textures with it
    bar_.forget_texture();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowDisplay::on_frame(const machine::Frame& frame)
{
    // A fast run finishes frames far quicker than they are shown: the picture
    // goes to the texture only when it is drawn.
    if (keep_changed_rows(frame, picture_)) {
        // Changed rows gather over frames that are not shown, until a draw on the surface takes
        // them and clears the tally.
        changed_.add(frame);
        texture_stale_ = stale_ = true;
    }
    // A view of the banks is drawn only for a frame that is shown.
    bool due = false;
    if (view_.view() != RecordingView::card) {
        write_glow_.reach(frame.clock.seconds(frame.end_dots));
        // The pacer's yes is kept in `due`, so the check at the end does not ask it a second time
        // for the same frame. While paused it is not asked here at all, and the view follows each
        // frame.
        if (!frame.memory.empty() && (status_.paused || (due = pacer_.due()))) {
            view_picture_ = view_.picture_of(frame);
            scaler_.forget();
            texture_stale_ = stale_ = true;
        }
    }
    if (afterglow_) {
        // Each frame's end advances the glow by that frame's emulated time.
        const bool after = glow_frame_end_ && frame.end_dots > *glow_frame_end_;
        const double seconds = after ? frame.clock.seconds(frame.end_dots - *glow_frame_end_) : 0;
        glow_frame_end_ = frame.end_dots;
        if (afterglow_->advance(frame, seconds)) texture_stale_ = stale_ = true;
    }
    if (stale_ && (due || pacer_.due())) present();
}

void WindowDisplay::show_status(const RunStatus& status)
{
    status_ = status;
    show_pause();
    set_window_title(window_, window_title(status_));
}

void WindowDisplay::upload()
{
    const machine::Picture& picture = shown();
    // These stay 0 while there is no texture, so a picture of any real size makes one.
    int texture_width = 0, texture_height = 0;
    if (picture_texture_ != nullptr) SDL_QueryTexture(picture_texture_, nullptr, nullptr, &texture_width, &texture_height);
    if (texture_width != picture.width || texture_height != picture.height) {
        if (picture_texture_ != nullptr) SDL_DestroyTexture(picture_texture_);
        picture_texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                             picture.width, picture.height);
    }
    void* texels = nullptr;
    int pitch = 0;
    // A failed lock, which a failed creation leads to as well, returns with `texture_stale_` still
    // set, so the next present tries the upload again.
    if (SDL_LockTexture(picture_texture_, nullptr, &texels, &pitch) != 0) return;
    if (afterglow_ && view_.view() == RecordingView::card) {
        const GlowRamp& ramp = glow_ramp(nullptr);
        // Every row is written, changed or not: SDL does not promise that a locked texture still
        // holds its old texels.
        for (int y = 0; y < afterglow_->height(); ++y)
            afterglow_->expand_row(y, ramp, reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) + static_cast<std::ptrdiff_t>(y) * pitch));
        afterglow_->mark_drawn();
    } else {
        texels_.expand(picture, phosphor_, texels, pitch);
        // Origin 0 and scale 1, because the texture has one texel for each dot; the scaling comes
        // when it is copied to the window.
        paint_write_glow(0, 0, 1, 1, [&](int left, int top, int right, int bottom, Colour colour) {
            for (int y = top; y < bottom; ++y) {
                auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(texels) + static_cast<std::ptrdiff_t>(y) * pitch);
                std::fill(row + left, row + right, argb(colour));
            }
        });
    }
    SDL_UnlockTexture(picture_texture_);
    texture_stale_ = false;
}

void WindowDisplay::present()
{
    if (renderer_ != nullptr)
        present_with_renderer();
    else
        present_on_surface();
    stale_ = false;
}

void WindowDisplay::present_with_renderer()
{
    int width = 0, height = 0;
    // Asked for at each draw, and in pixels: on a high-density screen this can be larger than the
    // window's own size.
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Until there is a picture to show, only the cleared window and the overlays are drawn, and
    // `texture_stale_` waits for one.
    if (texture_stale_ && !shown().bits.empty()) upload();
    if (picture_texture_ != nullptr && !shown().bits.empty()) {
        const PictureLayout layout = lay_out_picture(width, height, shown().width, shown().height, view_layout());
        const SDL_Rect destination{layout.destination.x, layout.destination.y, layout.destination.width,
                                   layout.destination.height};
        // `blown_up` may draw into a texture of its own, but it sets the target back to the window
        // before this copy is made.
        SDL_RenderCopy(renderer_, blown_up(layout), nullptr, &destination);
    }
    // The order decides what lies on top where these overlap: the panel goes over the notes, and
    // the bar over both.
    overlay_.draw(renderer_, width, height);
    panel_.draw(renderer_, width, height);
    bar_.draw(renderer_, width, height);
    SDL_RenderPresent(renderer_);
}

void WindowDisplay::present_on_surface()
{
    SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
    if (surface == nullptr) return;
    if (shown().bits.empty()) {  // a picture of no size: a dark screen
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UpdateWindowSurface(window_);
        // The surface no longer holds anything the scaler drew, so the next picture must be drawn
        // whole.
        scaler_.forget();
        return;
    }
    // The scaler mixes four 8-bit channels; a surface of another depth gets a copy in that shape.
    const SDL_PixelFormat& format = *surface->format;
    // Each loss counts the bits a channel falls short of 8, so three zeros mean full channels. A
    // 16-bit surface in the 5-6-5 shape has losses of 3, 2 and 3 and goes through the shadow.
    const bool direct = format.BytesPerPixel == 4 && format.Rloss == 0 && format.Gloss == 0 && format.Bloss == 0;
    // A shadow of a new size also makes the buffer compare unequal in the scaler, which then fills
    // it whole.
    if (!direct && (shadow_ == nullptr || shadow_->w != surface->w || shadow_->h != surface->h)) {
        if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
        shadow_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (shadow_ == nullptr) return;
    }
    SDL_Surface* canvas = direct ? surface : shadow_;
    // Colours are mapped for the canvas, whose order of channels need not be that of the textures.
    const auto level = [&](machine::Level at) {
        const Colour colour = level_colour(phosphor_, at);
        return static_cast<std::uint32_t>(SDL_MapRGB(canvas->format, colour.red, colour.green, colour.blue));
    };
    const TexelColours colours{level(machine::Level::off), level(machine::Level::normal), level(machine::Level::intense)};
    const PictureLayout layout = lay_out_picture(canvas->w, canvas->h, shown().width, shown().height, view_layout());
    // The banks change where nothing says, and glow: a view of them is drawn whole.
    if (view_.view() != RecordingView::card) scaler_.forget();
    // A note come, gone or changed: the picture again under the old one, and
    // under the new one, which goes over the picture alone.
    Overlay* const overlays[] = {&overlay_, &panel_, &bar_};
    constexpr int overlay_count = 3;
    SDL_Rect places[overlay_count];
    for (int i = 0; i < overlay_count; ++i) {
        DrawnOverlay& drawn = overlays_drawn_[i];
        places[i] = overlays[i]->placement(canvas->w, canvas->h);
        // Notes are blended only into rows redrawn in this call, which keeps a note from being
        // blended twice into the same row. A note that changed or moved must therefore queue its
        // rows, even over a still picture.
        if (overlays[i]->generation() != drawn.generation || !SDL_RectEquals(&places[i], &drawn.at)) {
            scaler_.redraw_rows(drawn.at.y, drawn.at.y + drawn.at.h);
            scaler_.redraw_rows(places[i].y, places[i].y + places[i].h);
        }
    }
    // Giving up here leaves `changed_`, the queued rows and `overlays_drawn_` uncleared, so the
    // next draw still includes them.
    if (SDL_LockSurface(canvas) != 0) return;
    const PixelBuffer buffer{canvas->pixels, canvas->w, canvas->h, canvas->pitch};
    std::vector<RowSpan> spans;
    if (afterglow_ && view_.view() == RecordingView::card) {
        GlowRows rows(*afterglow_, glow_ramp(canvas->format));
        spans = scaler_.draw(rows, layout, colours, buffer);
        afterglow_->mark_drawn();
    } else {
        spans = scaler_.draw(shown(), changed_, layout, colours, buffer);
        // Cleared only after the scaler has read it, so the tally for the next draw starts from
        // what the canvas now holds.
        changed_.clear();
    }
    const WindowRectangle& to = layout.destination;
    // Painted after the scaling, so written bytes keep hard edges, and before the overlays, so
    // notes stay on top. It paints only in views of the banks, which were just drawn whole, so
    // `spans` covers every row it touches.
    paint_write_glow(to.x, to.y, double(to.width) / shown().width, double(to.height) / shown().height,
                     [&](int left, int top, int right, int bottom, Colour colour) {
                         const auto texel = static_cast<std::uint32_t>(SDL_MapRGB(canvas->format, colour.red, colour.green, colour.blue));
                         for (int y = std::max(top, 0); y < std::min(bottom, buffer.height); ++y)
                             std::fill(buffer.row(y) + std::max(left, 0), buffer.row(y) + std::min(right, buffer.width), texel);
                     });
    // The overlay over the rows just drawn, and so over any of its own.
    for (const RowSpan& span : spans)
        for (Overlay* overlay : overlays) overlay->blend(buffer, *canvas->format, span.top, span.bottom);
    SDL_UnlockSurface(canvas);
    // Recorded only once the notes are in the canvas; a draw that returned early does not count
    // them as drawn.
    for (int i = 0; i < overlay_count; ++i) overlays_drawn_[i] = {places[i], overlays[i]->generation()};
    std::vector<SDL_Rect> rectangles;
    for (const RowSpan& span : spans) {
        SDL_Rect rectangle{0, span.top, canvas->w, span.bottom - span.top};
        if (!direct) {
            // SDL writes the clipped area back into the target rectangle, so the blit gets a copy
            // and `rectangle` stays fit for the update below.
            SDL_Rect target = rectangle;
            SDL_BlitSurface(shadow_, &rectangle, surface, &target);
        }
        rectangles.push_back(rectangle);
    }
    // When no row was drawn the window is left alone.
    if (!rectangles.empty())
        SDL_UpdateWindowSurfaceRects(window_, rectangles.data(), static_cast<int>(rectangles.size()));
}

// The picture scaled by whole numbers, to be smoothed from there into place;
// with no whole-number scale, the picture itself.
SDL_Texture* WindowDisplay::blown_up(const PictureLayout& layout)
{
    if (layout.whole_x == 1 && layout.whole_y == 1) {
        SDL_SetTextureScaleMode(picture_texture_, SDL_ScaleModeLinear);
        return picture_texture_;
    }
    // The first step, by whole numbers, uses nearest so that every dot becomes an equal block; the
    // linear smoothing is left to the copy into the window.
    SDL_SetTextureScaleMode(picture_texture_, SDL_ScaleModeNearest);
    // A picture of 720 by 348 with factors 2 and 3 needs a texture of 1440 by 1044.
    const int blown_width = shown().width * layout.whole_x, blown_height = shown().height * layout.whole_y;
    if (blown_up_ == nullptr || blown_width != blown_up_width_ || blown_height != blown_up_height_) {
        if (blown_up_ != nullptr) SDL_DestroyTexture(blown_up_);
        blown_up_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, blown_width,
                                      blown_height);
        if (blown_up_ == nullptr) {  // too large for the renderer: smooth the picture itself
            blown_up_width_ = blown_up_height_ = 0;
            SDL_SetTextureScaleMode(picture_texture_, SDL_ScaleModeLinear);
            return picture_texture_;
        }
        SDL_SetTextureScaleMode(blown_up_, SDL_ScaleModeLinear);
        blown_up_width_ = blown_width;
        blown_up_height_ = blown_height;
    }
    SDL_SetRenderTarget(renderer_, blown_up_);
    // The copy covers the whole target, so nothing has to be cleared first.
    SDL_RenderCopy(renderer_, picture_texture_, nullptr, nullptr);
    // Without this the caller's next copy would go into the texture and not to the window.
    SDL_SetRenderTarget(renderer_, nullptr);
    return blown_up_;
}

const GlowRamp& WindowDisplay::glow_ramp(const SDL_PixelFormat* format)
{
    const Uint32 format_id = format != nullptr ? format->format : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
    // The ramp is kept until the phosphor or the pixel format changes; a null `format` stands for
    // the ARGB8888 of the textures. Rebuilding replaces the object, so a reference from an earlier
    // call must not be held across this one.
    if (!ramp_ || ramp_phosphor_ != phosphor_ || ramp_format_ != format_id) {
        ramp_.emplace(phosphor_, [format](Colour colour) {
            return format != nullptr ? static_cast<std::uint32_t>(SDL_MapRGB(format, colour.red, colour.green, colour.blue))
                                     : argb(colour);
        });
        ramp_phosphor_ = phosphor_;
        ramp_format_ = format_id;
    }
    return *ramp_;
}

void WindowDisplay::handle_event(const SDL_Event& event, RunSession& session)
{
    switch (event.type) {
    case SDL_QUIT: session.close();
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) session.close();
        // Exposed, resized, moved between screens: draw it all again.
        scaler_.forget();
        stale_ = true;
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // Textures may be lost with the targets or the device: make them afresh.
        for (SDL_Texture** texture : {&blown_up_, &picture_texture_}) {
            if (*texture != nullptr) SDL_DestroyTexture(*texture);
            *texture = nullptr;
        }
        overlay_.forget_texture();
        panel_.forget_texture();
        bar_.forget_texture();
        // The texels are gone with the texture, so the next present has to upload the kept picture
        // again.
        texture_stale_ = stale_ = true;
        break;
    case SDL_KEYDOWN:
        // Host keys are looked at first, and one that matches does not reach the PC.
        if (handle_hotkey(event.key, session)) break;
        // A held key repeats as the host repeats it, as the PC's keyboard sends makes again.
        if (const auto code = pc_scan_code(event.key.keysym.scancode)) session.key(*code, event.key.repeat != 0);
        else if (event.key.repeat == 0) session.other_key();
        break;
    case SDL_KEYUP:
        // A release goes to the PC whatever modifier is held by now, so a key pressed before Right
        // Ctrl went down is still let go.
        if (const auto code = pc_scan_code(event.key.keysym.scancode))
            session.key(static_cast<std::uint8_t>(*code | machine::scan::release));
        break;
    default: break;
    }
}

bool WindowDisplay::handle_hotkey(const SDL_KeyboardEvent& key, RunSession& session)
{
    // Only the right Ctrl counts as the modifier; the left one is not looked at.
    const bool modifier = (key.keysym.mod & KMOD_RCTRL) != 0;
    const std::optional<HostAction> action = host_action(key.keysym.scancode, modifier);
    if (!action) return false;
    // A held host key acts once. Its repeats still return true, which keeps them from being passed
    // to the PC.
    if (key.repeat == 0) run_host_action(*action, session);
    return true;
}

void WindowDisplay::run_host_action(HostAction action, RunSession& session)
{
    // Set before the action is known, so the window is drawn again even when the action turns out
    // to do nothing.
    stale_ = true;
    switch (action) {
    case HostAction::fullscreen: {
        // The state is read from the window and not remembered here, so it stays right when
        // something else changes it. The desktop flag contains the bit for plain fullscreen, so
        // either kind counts.
        const bool now_fullscreen = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window_, now_fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    case HostAction::screenshot: save_screenshot(); return;
    case HostAction::phosphor:
        phosphor_ = next_phosphor(phosphor_);
        // The renderer's texels hold the old colours and must be made again; the scaler notices
        // the new colours by itself when it compares them.
        texture_stale_ = true;
        show_pause();  // in the new ink
        note("phosphor: " + phosphor_name(phosphor_));
        return;
    case HostAction::help:
        if (overlay_.showing_help()) {
            overlay_.hide();
            return;
        }
        {
            std::vector<std::string> lines{"Host keys (the PC never sees them):"};
            for (const HostKey& key : host_keys()) {
                std::string line = "  " + std::string(key.keys);
                // Pads the keys to 28 characters so that the explanations line up, with at least
                // two spaces after a long one: 12 characters become 28, and 27 become 29.
                line.resize(std::max<std::size_t>(line.size() + 2, 28), ' ');
                lines.push_back(line + key.what);
            }
            lines.push_back("Every other key is the PC's.");
            overlay_.show(std::move(lines), phosphor_, std::nullopt);
            overlay_.set_help(true);
        }
        return;
    case HostAction::pause: session.toggle_pause(); return;
    case HostAction::sixteenth_speed:
    case HostAction::quarter_speed:
    case HostAction::pc_speed:
    case HostAction::at_speed:
    case HostAction::host_speed:
    case HostAction::turbo:
        if (status_.ended) return;
        session.change_speed(speed_step_of(action));
        // The speed is read back from the session, so the note tells what is in force and not what
        // was asked for.
        note("speed: " + speed_name(session.status().speed));
        return;
    case HostAction::copy_moment: copy_moment(session); return;
    case HostAction::next_view: next_view(session); return;
    case HostAction::card_panel:
        // This holds the user's wish; while it is set, `take_input` keeps the panel up to date.
        panel_wanted_ = !panel_wanted_;
        if (panel_wanted_) update_panel(session);
        else panel_.hide();
        return;
    case HostAction::frame_back:
    case HostAction::frame_on:
    case HostAction::second_back:
    case HostAction::second_on:
    case HostAction::ten_seconds_back:
    case HostAction::ten_seconds_on:
    case HostAction::to_start:
    case HostAction::to_latest:
        if (const std::string refused = move_on_timeline(action, session); !refused.empty()) note(refused);
        return;
    }
}

void WindowDisplay::next_view(RunSession& session)
{
    // The qualified name reaches the free function, which the member of the same name hides here.
    const RecordingView next = frontends::next_view(view_.view());
    view_ = ViewDrawer(next);
    // The writes are watched only while they show: the card's picture alone costs nothing more.
    write_glow_.clear();
    // The session gets the address of `write_glow_` itself, the object that `paint_write_glow`
    // reads; null ends the watching.
    session.watch_writes(next == RecordingView::card ? nullptr : &write_glow_);
    // The view at once, paused or not, from the card's memory as it stands.
    if (next != RecordingView::card && !picture_.bits.empty()) view_picture_ = view_.picture_of(picture_, session.card_memory());
    // Each drawing path has to be told in its own way: `forget` makes the scaler draw everything,
    // and `texture_stale_` makes the renderer upload.
    scaler_.forget();
    texture_stale_ = stale_ = true;
    note(next == RecordingView::card ? "view: the card's picture"
         : next == RecordingView::banks ? "view: the card's memory, bank by bank"
                                        : "view: the picture and the banks");
}

template <typename Put>
void WindowDisplay::paint_write_glow(int left, int top, double scale_x, double scale_y, Put put) const
{
    if (view_.view() == RecordingView::card || shown().bits.empty()) return;
    // In the combined view the banks stand to the right of the card's picture, so their dots begin
    // at its width.
    const int banks_left = view_.view() == RecordingView::both ? both_view_picture_width : 0;
    const Colour lit = level_colour(phosphor_, machine::Level::normal);
    // Rounds a dot's edge to the nearest pixel. A dot ends on the edge where the next begins, so
    // there is neither gap nor overlap: at scale 1.5 the first three dots cover [0, 2), [2, 3) and
    // [3, 5).
    const auto at = [](int origin, double scale, int dot) { return origin + static_cast<int>(dot * scale + 0.5); };
    for (const std::uint32_t address : write_glow_.glowing()) {
        const std::optional<ByteGlow> glow = write_glow_.glow_of(address);
        if (!glow) continue;
        const machine::BankViewPlace place = machine::bank_view_place(address);
        // The eight dots of a byte are painted one by one, because the glow's colour depends on
        // whether the dot itself is lit.
        for (int dot = 0; dot < 8; ++dot) {
            const int x = banks_left + place.x + dot;
            put(at(left, scale_x, x), at(top, scale_y, place.y), at(left, scale_x, x + 1), at(top, scale_y, place.y + 1),
                glowing_dot(lit, shown().lit(x, place.y), *glow));
        }
    }
}

LayoutChoice WindowDisplay::view_layout() const
{
    // The banks are memory, not a screen: their dots are shown square.
    if (view_.view() == RecordingView::card) return layout_;
    // Square dots override the user's choice, but the wish for whole numbers is kept.
    return {true, layout_.whole_numbers_only};
}

void WindowDisplay::update_panel(const RunSession& session)
{
    std::vector<std::string> lines = card_panel_lines(session.card_panel());
    // Lines that did not change cause no redraw, however often this is called. A hidden panel is
    // shown even when its lines are the same as before.
    if (panel_.showing() && lines == panel_lines_) return;
    // Copied before the move below takes the contents of `lines`.
    panel_lines_ = lines;
    panel_.show(std::move(lines), phosphor_, std::nullopt);
    stale_ = true;
}

void WindowDisplay::copy_moment(const RunSession& session)
{
    if (!session.seekable()) {
        note("at host speed a run is not repeatable: no command line opens a moment of it");
        return;
    }
    std::string command = "hgcdemo " + session.reopening_arguments();
    // The session words its own part of the command; the looks, which the window holds, are added
    // here, and only where they were set apart from green and the plain layout.
    if (phosphor_ != green_phosphor) command += " --phosphor " + phosphor_name(phosphor_);
    if (layout_.square_pixels) command += " --square-pixels";
    if (layout_.whole_numbers_only) command += " --integer-scale";
    if (afterglow_ms_) command += " --afterglow=" + std::to_string(static_cast<int>(*afterglow_ms_));
    if (SDL_SetClipboardText(command.c_str()) != 0) {
        note(std::string("the clipboard cannot be had: ") + SDL_GetError());
        return;
    }
    std::fprintf(stderr, "hgcdemo: copied %s\n", command.c_str());
    note("copied: " + command);
}

void WindowDisplay::note(std::string text)
{
    // When the two seconds are over, `ran_out` makes the input methods draw the window again
    // without the note. `wait_for_input` wakes in time for that while paused.
    overlay_.show({std::move(text)}, phosphor_, std::chrono::seconds(2));
    stale_ = true;
}

// Over the picture while paused, under any other note or the help; never in
// the card's picture, and so never in a recording or a screenshot.
void WindowDisplay::show_pause()
{
    // When the machine is not paused the list stays empty, so nothing is left standing.
    std::vector<std::string> lines;
    if (status_.paused) lines.push_back("Paused: Pause or Right Ctrl+Space goes on");
    overlay_.set_standing(std::move(lines), phosphor_);
    stale_ = true;
}

void WindowDisplay::save_screenshot()
{
    if (picture_.bits.empty()) return;
    const std::time_t now = std::time(nullptr);
    std::tm local_time{};
    localtime_r(&now, &local_time);
    // A name counts as taken when `stat` finds anything under it, be it a file or a directory.
    const std::string path = free_screenshot_name(local_time, [](const std::string& name) {
        struct stat existing;
        return stat(name.c_str(), &existing) == 0;
    });
    // Saves the card's own picture, whatever view or afterglow the window is showing.
    if (const ErrorOr<void> saved = save_png(path, picture_, phosphor_); saved.is_error()) {
        std::fprintf(stderr, "hgcdemo: %s\n", saved.error().message().c_str());
        note("screenshot failed: " + saved.error().message());
    } else {
        std::fprintf(stderr, "hgcdemo: screenshot saved as %s\n", path.c_str());
        note("screenshot saved as " + path);
    }
}

// While paused the emulated clock stands and the machine asks for input
// over and over: between askings the window waits for the next event, or
// for a note to run out, drawing what needs it.
void WindowDisplay::wait_for_input()
{
    if (overlay_.ran_out()) stale_ = true;
    if (stale_) present();
    int wait_ms = 100;  // in time to see a signal
    if (const auto ends = overlay_.ends_at()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*ends - Overlay::Clock::now());
        // The cast drops the fraction, so 1 is added to wake after the note has ended: 4.7 ms left
        // gives 4 and a wait of 5. The clamp keeps the wait at 1 ms or more for a note already
        // over.
        wait_ms = std::clamp(static_cast<int>(left.count()) + 1, 1, wait_ms);
    }
    // With a null event SDL leaves what arrives in the queue, where `take_input` finds it.
    SDL_WaitEventTimeout(nullptr, wait_ms);
}

void WindowDisplay::update_bar(const RunSession& session)
{
    const bool wanted = status_.paused && !status_.ended;
    if (!wanted) {
        // Asked first, so that a run without a bar does not mark the window for drawing at every
        // call.
        if (bar_.showing()) {
            bar_.hide();
            stale_ = true;
        }
        return;
    }
    const Timeline timeline = session.timeline();
    // This runs at each asking for input, so while the run stands on the same frame the bar keeps
    // its image.
    if (bar_.showing() && timeline.frame == bar_frame_) return;
    bar_frame_ = timeline.frame;
    bar_.show_image(draw_timeline_bar(timeline, status_.seconds, phosphor_));
    stale_ = true;
}

void WindowDisplay::take_input(RunSession& session)
{
    // The whole queue is emptied before anything is drawn, so a burst of keys costs one draw here
    // and not one for each.
    for (SDL_Event event; SDL_PollEvent(&event) != 0;) handle_event(event, session);
    // Comes after the events, as one of them may have moved the run to another frame.
    update_bar(session);
    // Live while running, as often as a picture at most; still while paused.
    if (panel_wanted_ && (status_.paused || panel_pacer_.due())) update_panel(session);
    if (overlay_.ran_out()) stale_ = true;
    // The pacer is not asked while paused, so a key shows its effect at once. While running, a
    // draw it turns down is not lost: `stale_` stays set for the next frame or call.
    if (stale_ && (status_.paused || pacer_.due())) present();
}

}  // namespace frontends
