#pragma once
// Frames as the machine hands them over, for feeding a frame observer by
// hand: one with every row of its picture changed, or one of a sequence of
// pictures, each saying which rows differ from the picture before.
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "machine/machine.hpp"

namespace test_support {

class WholeFrame {
public:
    WholeFrame(const machine::Picture& picture, std::uint64_t end_dots, bool graphics, bool video_enabled)
        : rows_(static_cast<std::size_t>(picture.height), 1),
          frame_{picture, nullptr, rows_, end_dots, 0, graphics, video_enabled, machine::crystal_16_000}
    {
    }
    operator const machine::Frame&() const { return frame_; }

private:
    std::vector<std::uint8_t> rows_;
    machine::Frame frame_;
};

class FrameFeed {
public:
    // The next frame, showing `picture`; valid until the next call.
    const machine::Frame& next(const machine::Picture& picture) { return next(picture, number_ + 1); }
    // The same, ending `end_dots` after power-on.
    const machine::Frame& next(const machine::Picture& picture, std::uint64_t end_dots)
    {
        const bool same_size = picture.width == last_.width && picture.height == last_.height;
        rows_.assign(static_cast<std::size_t>(picture.height), 1);
        for (std::size_t row = 0; same_size && row < rows_.size(); ++row) {
            const std::size_t at = row * static_cast<std::size_t>(picture.stride);
            const auto stride = static_cast<std::size_t>(picture.stride);
            rows_[row] = std::memcmp(&picture.bits[at], &last_.bits[at], stride) != 0 ||
                         std::memcmp(&picture.intense[at], &last_.intense[at], stride) != 0;
        }
        last_ = picture;
        ++number_;
        frame_.emplace(machine::Frame{last_, nullptr, rows_, end_dots, number_, true, true, machine::crystal_16_000});
        return *frame_;
    }

private:
    machine::Picture last_;
    std::vector<std::uint8_t> rows_;
    std::uint64_t number_ = 0;
    std::optional<machine::Frame> frame_;
};

}  // namespace test_support
