#pragma once
// A frame as the machine would hand it over, for feeding a frame observer by
// hand: every row of its picture counts as changed.
#include <cstdint>
#include <vector>

#include "machine/machine.hpp"

namespace test_support {

class WholeFrame {
public:
    WholeFrame(const machine::Picture& picture, std::uint64_t end_dots, bool graphics, bool video_enabled)
        : rows_(static_cast<std::size_t>(picture.height), 1),
          frame_{picture, nullptr, rows_, end_dots, 0, graphics, video_enabled}
    {
    }
    operator const machine::Frame&() const { return frame_; }

private:
    std::vector<std::uint8_t> rows_;
    machine::Frame frame_;
};

}  // namespace test_support
