#include "frontends/common/run_session.hpp"

#include "frontends/common/interruption.hpp"

namespace frontends {

RunSession::RunSession(machine::Machine& pc, FrontEnd* front_end, std::optional<std::uint64_t> scripted_cycles)
    : pc_(pc), front_end_(front_end)
{
    if (scripted_cycles) scripted_user_.emplace(*scripted_cycles);
    status_.speed = step_of(pc.pace());
    if (front_end_ != nullptr) pc_.add_frame_observer(front_end_);
    pc_.add_key_source(this);
    tell_status();
}

RunSession::~RunSession()
{
    pc_.remove_key_source(this);
    if (front_end_ != nullptr) pc_.remove_frame_observer(front_end_);
    for (machine::FrameObserver* recorder : recorders_) pc_.remove_frame_observer(recorder);
}

void RunSession::add_recorder(machine::FrameObserver& recorder)
{
    recorders_.push_back(&recorder);
    pc_.add_frame_observer(&recorder);
}

RunEnded RunSession::run(const std::function<void()>& program)
{
    try {
        program();
        pc_.finish_frame_under_way();
        // The recordings end with the program; a front end that keeps the
        // last screen up is shown the card's frames until the user is done.
        for (machine::FrameObserver* recorder : recorders_) pc_.remove_frame_observer(recorder);
        recorders_.clear();
        if (front_end_ == nullptr || front_end_->final_screen() == FinalScreen::closes) return {0, ""};
        pc_.resume();
        status_.ended = true;
        status_.paused = false;
        tell_status();
        while (!dismissed_) pc_.show_frame_after_program();
        return {0, ""};
    } catch (const RunEnded& end) {
        return end;
    }
}

void RunSession::key(std::uint8_t scan_code, bool repeated)
{
    const bool release = (scan_code & machine::scan::release) != 0;
    if (status_.ended) {
        if (!release && !repeated && front_end_->final_screen() == FinalScreen::until_key) dismissed_ = true;
        return;
    }
    // Releases go through even while paused, so that the shift states stay true.
    if (keyboard_ == nullptr || (status_.paused && !release)) return;
    keyboard_->receive(scan_code);
}

void RunSession::other_key()
{
    if (status_.ended && front_end_->final_screen() == FinalScreen::until_key) dismissed_ = true;
}

void RunSession::type(machine::Keystroke keystroke)
{
    if (keyboard_ != nullptr && !status_.ended && !status_.paused) keyboard_->type(keystroke);
}

// Paused at the end, nothing would go on.
void RunSession::toggle_pause()
{
    if (status_.ended) return;
    status_.paused = !status_.paused;
    if (status_.paused) pc_.pause();
    else pc_.resume();
    tell_status();
}

// Once the program has returned the final screen is shown in real time, whatever the speed.
void RunSession::change_speed(SpeedStep step)
{
    if (status_.ended) return;
    pc_.set_pace(pace_of(step, pc_.pace().speed));
    status_.speed = step;
    tell_status();
}

void RunSession::close() { throw RunEnded{0, ""}; }

void RunSession::deliver_keys(machine::Keyboard& keyboard)
{
    throw_if_interrupted();
    if (front_end_ == nullptr) return;
    keyboard_ = &keyboard;
    front_end_->take_input(*this);
    keyboard_ = nullptr;
    // A keystroke in the BIOS's buffer ends the run once the cycle is over.
    if (!status_.key_seen && !status_.ended && keyboard.buffer().size() > 0) {
        status_.key_seen = true;
        tell_status();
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

void RunSession::tell_status()
{
    if (front_end_ != nullptr) front_end_->show_status(status_);
}

}  // namespace frontends
