#include "frontends/common/run_session.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "frontends/common/interruption.hpp"

namespace frontends {

namespace {

// What a list's item is not: `item` in quotes, then `why`. Appended, not
// added up with +, which GCC 12 takes for an overlapping copy (-Wrestrict).
std::string refusal(std::string_view item, std::string_view why)
{
    std::string text = "'";
    text.append(item).append("' ").append(why);
    return text;
}

}  // namespace

RunSession::RunSession(machine::Machine& pc, FrontEnd* front_end, std::optional<std::uint64_t> scripted_cycles)
    : pc_(pc), front_end_(front_end), scripted_cycles_(scripted_cycles), start_speed_(pc.pace().speed),
      repeatable_(pc.pace().speed != machine::Speed::host)
{
    if (scripted_cycles_) scripted_user_.emplace(*scripted_cycles_);
    status_.speed = step_of(pc.pace());
    pc_.add_key_source(this);
    set_frames_wanted();
    tell_status();
}

RunSession::~RunSession()
{
    pc_.remove_key_source(this);
    if (observing_) pc_.remove_frame_observer(this);
}

void RunSession::add_recorder(machine::FrameObserver& recorder)
{
    recorders_.push_back(&recorder);
    set_frames_wanted();
}

// The machine scans its frames out only while someone looks at them: not
// while a seek runs through the frames on its way with nothing recording.
void RunSession::set_frames_wanted()
{
    const bool wanted = !recorders_.empty() || (front_end_ != nullptr && !target_dots_);
    if (wanted == observing_) return;
    if (wanted) pc_.add_frame_observer(this);
    else pc_.remove_frame_observer(this);
    observing_ = wanted;
}

RunEnded RunSession::run(const std::function<void()>& program)
{
    for (;;) {
        try {
            program();
            pc_.finish_frame_under_way();
            // A seek past the program's end stops at the end.
            if (target_dots_) end_seek();
            // The recordings end with the program; a front end that keeps the
            // last screen up is shown the card's frames until the user is done.
            recorders_.clear();
            set_frames_wanted();
            show_front_end_where_it_stops();
            if (front_end_ == nullptr || front_end_->final_screen() == FinalScreen::closes) return {0, ""};
            pc_.resume();
            status_.ended = true;
            status_.paused = false;
            tell_status();
            while (!dismissed_) pc_.show_frame_after_program();
            return {0, ""};
        } catch (const RunAgain&) {
            start_run_again();
        } catch (const RunEnded& end) {
            return end;
        }
    }
}

// From power-on, as fast as the machine goes, what was kept replayed.
void RunSession::start_run_again()
{
    pc_.power_on();
    if (scripted_cycles_) scripted_user_.emplace(*scripted_cycles_);
    next_kept_ = 0;
    status_.ended = false;
    status_.key_seen = false;
    dismissed_ = false;
    pc_.set_pace({start_speed_, machine::Pacing::fast, 1});
    pc_.resume();
}

void RunSession::key(std::uint8_t scan_code, bool repeated)
{
    const bool release = (scan_code & machine::scan::release) != 0;
    if (status_.ended) {
        if (!release && !repeated) other_key();
        return;
    }
    // Releases go through even while paused, so that the shift states stay true.
    if (keyboard_ == nullptr || (status_.paused && !release)) return;
    keyboard_->receive(scan_code);
    keep({pc_.frames_finished(), Kept::Kind::scan_code, scan_code});
}

void RunSession::other_key()
{
    if (status_.ended && front_end_->final_screen() == FinalScreen::until_key) dismissed_ = true;
}

void RunSession::type(machine::Keystroke keystroke)
{
    if (keyboard_ == nullptr || status_.ended || status_.paused) return;
    keyboard_->type(keystroke);
    keep({pc_.frames_finished(), Kept::Kind::keystroke, 0, keystroke});
}

// Paused at the end, nothing would go on.
void RunSession::toggle_pause()
{
    if (status_.ended) return;
    status_.paused = !status_.paused;
    if (status_.paused) {
        pc_.pause();
        show_front_end_where_it_stops();
    } else {
        pc_.resume();
    }
    tell_status();
}

// Once the program has returned the final screen is shown in real time, whatever the speed.
void RunSession::change_speed(SpeedStep step)
{
    if (status_.ended) return;
    const machine::Speed before = pc_.pace().speed;
    pc_.set_pace(pace_of(step, before));
    status_.speed = step;
    const machine::Speed after = pc_.pace().speed;
    if (after != before) {
        // Another processor changes what the program does from here on.
        if (after == machine::Speed::host) repeatable_ = false;
        keep({pc_.frames_finished(), Kept::Kind::speed, 0, {}, after});
    }
    tell_status();
}

void RunSession::close() { throw RunEnded{0, ""}; }

// Something the PC received from the user: the run's future starts afresh from here.
void RunSession::keep(Kept kept)
{
    kept_.erase(kept_.begin() + static_cast<std::ptrdiff_t>(next_kept_), kept_.end());
    if (frame_ends_.size() > kept.frame) frame_ends_.resize(kept.frame);
    kept_.push_back(kept);
    next_kept_ = kept_.size();
}

void RunSession::replay_kept(machine::Keyboard& keyboard, std::uint64_t frame)
{
    for (; next_kept_ < kept_.size() && kept_[next_kept_].frame == frame; ++next_kept_) {
        const Kept& kept = kept_[next_kept_];
        switch (kept.kind) {
        case Kept::Kind::scan_code: keyboard.receive(kept.scan_code); break;
        case Kept::Kind::keystroke: keyboard.type(kept.keystroke); break;
        case Kept::Kind::speed: {
            const machine::Pace pace = pc_.pace();
            pc_.set_pace({kept.speed, pace.pacing, pace.slowdown});
            if (!target_dots_) status_.speed = step_of(pc_.pace());
            break;
        }
        }
    }
}

Timeline RunSession::timeline() const
{
    Timeline timeline;
    timeline.frame = pc_.frames_finished();
    timeline.end_dots = pc_.frame_end_dots();
    timeline.latest_frame = frame_ends_.size();
    timeline.latest_end_dots = reached_dots();
    for (const Kept& kept : kept_)
        if (kept.kind != Kept::Kind::speed && (kept.scan_code & machine::scan::release) == 0 &&
            (timeline.key_frames.empty() || timeline.key_frames.back() != kept.frame))
            timeline.key_frames.push_back(kept.frame);
    return timeline;
}

namespace {

const char* speed_text(machine::Speed speed)
{
    switch (speed) {
    case machine::Speed::pc: return "pc";
    case machine::Speed::at: return "at";
    case machine::Speed::host: break;
    }
    return "host";
}

}  // namespace

std::string RunSession::kept_text() const
{
    std::string text;
    char item[40];
    for (const Kept& kept : kept_) {
        if (kept.frame > pc_.frames_finished()) break;
        switch (kept.kind) {
        case Kept::Kind::scan_code:
            std::snprintf(item, sizeof item, "%llu:%02x", static_cast<unsigned long long>(kept.frame), kept.scan_code);
            break;
        case Kept::Kind::keystroke:
            std::snprintf(item, sizeof item, "%llu:k%04x", static_cast<unsigned long long>(kept.frame), kept.keystroke.word());
            break;
        case Kept::Kind::speed:
            std::snprintf(item, sizeof item, "%llu:%s", static_cast<unsigned long long>(kept.frame), speed_text(kept.speed));
            break;
        }
        if (!text.empty()) text += ',';
        text += item;
    }
    return text;
}

std::string RunSession::keep_from_text(std::string_view text)
{
    std::vector<Kept> taken;
    std::string problem = parse_kept(text, taken);
    if (!problem.empty()) return problem;
    kept_ = std::move(taken);
    next_kept_ = 0;
    return {};
}

std::string RunSession::kept_text_problem(std::string_view text)
{
    std::vector<Kept> taken;
    return parse_kept(text, taken);
}

std::string RunSession::parse_kept(std::string_view text, std::vector<Kept>& taken)
{
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const std::size_t colon = item.find(':');
        std::uint64_t frame = 0;
        const char* end = item.data() + (colon == std::string_view::npos ? item.size() : colon);
        if (colon == std::string_view::npos || std::from_chars(item.data(), end, frame).ptr != end || frame == 0 ||
            (!taken.empty() && frame < taken.back().frame))
            return refusal(item, "is not FRAME:WHAT with frames from 1 upwards, in order");
        const std::string_view what = item.substr(colon + 1);
        const auto hex = [](std::string_view digits, unsigned& value) {
            const char* last = digits.data() + digits.size();
            const auto [stop, error] = std::from_chars(digits.data(), last, value, 16);
            return !digits.empty() && error == std::errc() && stop == last;
        };
        unsigned value = 0;
        if (what == "pc" || what == "at") {
            taken.push_back({frame, Kept::Kind::speed, 0, {}, what == "pc" ? machine::Speed::pc : machine::Speed::at});
        } else if (what.size() == 5 && what[0] == 'k' && hex(what.substr(1), value)) {
            taken.push_back({frame, Kept::Kind::keystroke, 0,
                             {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)}});
        } else if (what.size() == 2 && hex(what, value)) {
            taken.push_back({frame, Kept::Kind::scan_code, static_cast<std::uint8_t>(value)});
        } else {
            return refusal(what, "is not a scan code (two hexadecimal digits), k and a keystroke (four), pc or at");
        }
    }
    return {};
}

// The end of the furthest frame reached.
std::uint64_t RunSession::reached_dots() const { return frame_ends_.empty() ? 0 : frame_ends_.back(); }

// Past the frames reached, frames go on as the card's registers now time them.
std::uint64_t RunSession::frames_ended_by(std::uint64_t dots) const
{
    const std::uint64_t reached = reached_dots();
    if (dots >= reached) return frame_ends_.size() + (dots - reached) / pc_.card().frame_timing().length;
    return static_cast<std::uint64_t>(std::upper_bound(frame_ends_.begin(), frame_ends_.end(), dots) - frame_ends_.begin());
}

// Of the frame counted from 1.
std::uint64_t RunSession::end_of_frame(std::uint64_t frame) const
{
    if (frame <= frame_ends_.size()) return frame_ends_[frame - 1];
    return reached_dots() + (frame - frame_ends_.size()) * pc_.card().frame_timing().length;
}

// No rounding to the millisecond moves a moment halfway through a frame's showing off it.
std::string RunSession::moment_text(std::uint64_t dots) const
{
    // The first frame shows from power-on.
    const std::uint64_t frame = std::max<std::uint64_t>(1, frames_ended_by(dots));
    const std::uint64_t end = end_of_frame(frame), next = end_of_frame(frame + 1);
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", pc_.card().dot_clock().seconds(end + (next - end) / 2));
    return seconds;
}

// The moment a step or seek asked for, when one waits for the frame's end.
RunSession::Reopening RunSession::reopening() const
{
    return {speed_text(start_speed_), scripted_cycles_, moment_text(aimed_dots()), kept_text()};
}

std::string RunSession::reopening_arguments() const
{
    const Reopening at = reopening();
    std::string arguments = std::string("--speed ") + at.speed;
    if (at.cycles) arguments += " --cycles " + std::to_string(*at.cycles);
    arguments += " --start-at " + at.seconds;
    if (!at.keys.empty()) arguments += " --keys " + at.keys;
    return arguments;
}

std::string RunSession::seek(double seconds)
{
    if (!std::isfinite(seconds)) return "no such moment";
    return seek_to(pc_.card().dot_clock().dots(std::max(0.0, seconds)));
}

// Steps and seeks asked for faster than the front end's frames add up: each
// goes from the moment the last one asked for, not from the frame still shown.
std::uint64_t RunSession::aimed_dots() const { return requested_dots_.value_or(pc_.frame_end_dots()); }

std::uint64_t RunSession::aimed_frame() const
{
    return requested_dots_ ? frames_ended_by(*requested_dots_) : pc_.frames_finished();
}

std::string RunSession::step(long long frames)
{
    const auto shown = static_cast<long long>(aimed_frame());
    return seek_to(end_of_frame(static_cast<std::uint64_t>(std::max(1LL, shown + frames))));
}

std::string RunSession::step_seconds(double seconds)
{
    return seek(pc_.card().dot_clock().seconds(aimed_dots()) + seconds);
}

std::string RunSession::seek_latest()
{
    if (frame_ends_.empty()) return {};
    return seek_to(frame_ends_.back());
}

std::string RunSession::seek_to(std::uint64_t dots)
{
    if (!repeatable_) return "at host speed a run is not repeatable: it has no timeline";
    const bool back = pc_.frames_finished() > 1 && dots < pc_.frame_end_dots();
    if (back && (!recorders_.empty() || pc_.tracing()))
        return "the timeline does not go back while recording: the recordings hold the run as it went";
    requested_dots_ = dots;
    return {};
}

// The frame just finished is the one showing at the target: it ended by
// then (or is the first), and the next one ends after it.
bool RunSession::reached_target() const
{
    const std::uint64_t end = pc_.frame_end_dots();
    const std::uint64_t next_end = end + pc_.card().frame_timing().length;
    return (end <= *target_dots_ || pc_.frames_finished() == 1) && next_end > *target_dots_;
}

// The pace the user had before the seek, on whichever processor the run has reached.
void RunSession::end_seek()
{
    target_dots_.reset();
    pc_.set_pace({pc_.pace().speed, pace_before_seek_.pacing, pace_before_seek_.slowdown});
}

void RunSession::finish_seek()
{
    end_seek();
    status_.speed = step_of(pc_.pace());
    status_.paused = true;
    pc_.pause();
    front_end_missed_frames_ = true;
    set_frames_wanted();
    tell_status();
    // The frame reached, which went by unseen.
    hand_out_again();
}

// The last frame once more, to the front end alone: the recordings have had it.
void RunSession::hand_out_again()
{
    repeating_ = true;
    pc_.hand_out_last_frame();
    repeating_ = false;
}

// A front end may pass over the pictures of frames it would not draw; the
// frame a run stops on, paused or ended, it is given scanned out.
void RunSession::show_front_end_where_it_stops()
{
    if (front_end_ != nullptr && !front_end_has_last_picture_) hand_out_again();
}

void RunSession::deliver_keys(machine::Keyboard& keyboard)
{
    throw_if_interrupted();
    const std::uint64_t frame = pc_.frames_finished();
    if (frame > frame_ends_.size()) frame_ends_.push_back(pc_.frame_end_dots());
    replay_kept(keyboard, frame);
    if (target_dots_) {
        if (reached_target()) finish_seek();
        return;
    }
    if (front_end_ == nullptr) return;
    keyboard_ = &keyboard;
    front_end_->take_input(*this);
    keyboard_ = nullptr;
    // A keystroke in the BIOS's buffer ends the run once the cycle is over.
    if (!status_.key_seen && !status_.ended && keyboard.buffer().size() > 0) {
        status_.key_seen = true;
        tell_status();
    }
    if (!requested_dots_) return;
    target_dots_ = requested_dots_;
    requested_dots_.reset();
    pace_before_seek_ = pc_.pace();
    if (reached_target()) {
        finish_seek();
        return;
    }
    // On the way nothing is shown, and the wall clock is not waited for.
    set_frames_wanted();
    pc_.set_pace({pc_.pace().speed, machine::Pacing::fast, 1});
    pc_.resume();
    if (*target_dots_ < pc_.frame_end_dots()) {
        if (reopen_) reopen_({speed_text(start_speed_), scripted_cycles_, moment_text(*target_dots_), kept_text()});
        throw RunAgain{};
    }
}

void RunSession::before_key_check(machine::Keyboard& keyboard)
{
    if (scripted_user_) scripted_user_->before_key_check(keyboard);
}

void RunSession::wait_for_keys()
{
    throw_if_interrupted();
    if (front_end_ != nullptr) front_end_->wait_for_input();
}

void RunSession::on_frame(const machine::Frame& frame)
{
    if (!repeating_)
        for (machine::FrameObserver* recorder : recorders_) recorder->on_frame(frame);
    if (front_end_ == nullptr || target_dots_) return;
    front_end_has_last_picture_ = frame.scanned;
    if (!front_end_missed_frames_) {
        front_end_->on_frame(frame);
        return;
    }
    // It has not seen the frame before: every row is news to it.
    every_row_.assign(frame.changed_rows.size(), 1);
    machine::Frame whole = frame;
    whole.changed_rows = every_row_;
    front_end_missed_frames_ = false;
    front_end_->on_frame(whole);
}

bool RunSession::wants_picture(std::uint64_t end_dots, bool video_enabled) const
{
    if (front_end_ != nullptr && !target_dots_ &&
        (status_.paused || repeating_ || front_end_->wants_picture(end_dots, video_enabled)))
        return true;
    return std::any_of(recorders_.begin(), recorders_.end(), [&](const machine::FrameObserver* recorder) {
        return recorder->wants_picture(end_dots, video_enabled);
    });
}

void RunSession::tell_status()
{
    status_.frame = pc_.frames_finished();
    status_.seconds = pc_.card().dot_clock().seconds(pc_.frame_end_dots());
    if (front_end_ != nullptr) front_end_->show_status(status_);
}

}  // namespace frontends
