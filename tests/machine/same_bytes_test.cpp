// The comparison of picture rows and memory lines finds a change wherever it
// is: every length a row or a part of one has here, around the block's 16
// bytes and a scan line's 90, one byte changed at each place in turn in its
// lowest and highest bit, the runs starting on an 8-byte boundary and off it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "machine/detail/same_bytes.hpp"

namespace {

TEST(SameBytes, FindsAChangeAnywhereInARun)
{
    for (const std::size_t size : {1, 7, 15, 16, 17, 31, 32, 33, 88, 90, 91, 180}) {
        for (const std::size_t offset : {0, 3}) {
            std::vector<std::uint8_t> a(offset + size), b(offset + size);
            for (std::size_t k = 0; k < a.size(); ++k) a[k] = b[k] = static_cast<std::uint8_t>(k * 37 + 11);
            EXPECT_TRUE(machine::detail::same_bytes(a.data() + offset, b.data() + offset, size)) << size;
            for (std::size_t at = offset; at < offset + size; ++at) {
                for (const std::uint8_t bit : {0x01, 0x80}) {
                    b[at] ^= bit;
                    EXPECT_FALSE(machine::detail::same_bytes(a.data() + offset, b.data() + offset, size))
                        << "size " << size << ", byte " << at - offset;
                    b[at] ^= bit;
                }
            }
        }
    }
}

}  // namespace
