#pragma once
// The picture rows that changed over the frames since a front end last drew,
// for one that draws fewer frames than the card finishes: each frame says
// which rows it changed, and these are their sum.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/machine.hpp"

namespace frontends {

class ChangedRows {
public:
    // A frame of another height than the last changes every row.
    void add(const machine::Frame& frame)
    {
        const std::span<const std::uint8_t> changed = frame.changed_rows;
        if (rows_.size() != changed.size()) {
            rows_.assign(changed.size(), 1);
            return;
        }
        for (std::size_t row = 0; row < rows_.size(); ++row) rows_[row] |= changed[row];
    }
    bool row(int y) const { return rows_[static_cast<std::size_t>(y)] != 0; }
    bool any() const { return std::any_of(rows_.begin(), rows_.end(), [](std::uint8_t row) { return row != 0; }); }
    // What was changed is drawn.
    void clear() { std::fill(rows_.begin(), rows_.end(), std::uint8_t{0}); }

private:
    std::vector<std::uint8_t> rows_;
};

// Brings `kept` to the frame's picture by the rows the frame changed (all of
// it when the sizes differ): a front end's copy of what it shows, kept up
// without copying a whole picture a frame. False when nothing changed.
inline bool keep_changed_rows(const machine::Frame& frame, machine::Picture& kept)
{
    const machine::Picture& picture = frame.picture;
    if (picture.width != kept.width || picture.height != kept.height) {
        kept = picture;
        return true;
    }
    if (!frame.changed()) return false;
    const auto stride = static_cast<std::ptrdiff_t>(picture.stride);
    for (int y = 0; y < picture.height; ++y) {
        if (!frame.row_changed(y)) continue;
        const std::ptrdiff_t at = y * stride;
        std::copy_n(picture.bits.begin() + at, stride, kept.bits.begin() + at);
        std::copy_n(picture.intense.begin() + at, stride, kept.intense.begin() + at);
    }
    return true;
}

}  // namespace frontends
