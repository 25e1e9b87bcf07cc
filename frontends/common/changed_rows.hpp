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

}  // namespace frontends
