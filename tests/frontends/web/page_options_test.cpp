// The page's address means what the program's options mean: each parameter
// sets its option, percent-encoding is undone, and a bad, unknown or
// repeated parameter is named in a problem, its text escaped as the
// program's errors escape it, while its option keeps the default.
#include <gtest/gtest.h>

#include <string>

#include "frontends/web/page_options.hpp"

namespace {

using frontends::Colour;
using frontends::parse_page_address;
using machine::Pacing;
using machine::Speed;

// These are the values the later tests fall back on: pc speed, real time, green phosphor, not
// paused, and a cycle count that tests false.
TEST(PageOptions, AnEmptyAddressGivesTheDefaults)
{
    const frontends::PageAddress address = parse_page_address("");
    EXPECT_TRUE(address.problems.empty());
    EXPECT_EQ(address.options.speed, Speed::pc);
    EXPECT_EQ(address.options.pacing, Pacing::real_time);
    EXPECT_FALSE(address.options.cycles);
    EXPECT_EQ(address.options.phosphor, frontends::green_phosphor);
    EXPECT_FALSE(address.options.start_paused);
}

TEST(PageOptions, EachParameterSetsItsOption)
{
    // The bare words fast and paused switch their flags on without a value. The colour's # is
    // written %23 because a raw # would begin an address's fragment; decoded, the value is
    // #102030, whose pairs of hex digits become red 0x10, green 0x20 and blue 0x30.
    const frontends::PageAddress address = parse_page_address("speed=at&cycles=3&fast&phosphor=%23102030&paused");
    EXPECT_TRUE(address.problems.empty());
    EXPECT_EQ(address.options.speed, Speed::at);
    EXPECT_EQ(address.options.pacing, Pacing::fast);
    EXPECT_EQ(address.options.cycles, 3u);
    EXPECT_EQ(address.options.phosphor, (Colour{0x10, 0x20, 0x30}));
    EXPECT_TRUE(address.options.start_paused);
}

TEST(PageOptions, NamedValuesAndEdgesOfCounts)
{
    EXPECT_EQ(parse_page_address("speed=host").options.speed, Speed::host);
    EXPECT_EQ(parse_page_address("phosphor=amber").options.phosphor, frontends::amber_phosphor);
    // Zero is a count a reader may ask for, so it must be taken as given and not refused as a bad
    // number.
    EXPECT_EQ(parse_page_address("cycles=0").options.cycles, 0u);
    // The largest value 64 bits hold, 2^64 - 1, is still accepted; one more, ending in 616, is
    // among the bad parameters below, so the parser must detect overflow rather than wrap to 0.
    EXPECT_EQ(parse_page_address("cycles=18446744073709551615").options.cycles, UINT64_MAX);
    // Empty pieces around stray ampersands are skipped, so the flag between them still counts.
    EXPECT_EQ(parse_page_address("&&fast&").options.pacing, Pacing::fast);
    EXPECT_EQ(parse_page_address("t=5").options.start_seconds, 5.0);
    // A quarter has an exact binary form, so comparing doubles for equality is sound here.
    EXPECT_EQ(parse_page_address("t=0.25").options.start_seconds, 0.25);
    // The key list is kept as its own text. Frame 50 stands twice, so frames may repeat as long as
    // they never go backwards.
    EXPECT_EQ(parse_page_address("keys=50:39,50:b9,90:k1e61,120:at").options.keys, "50:39,50:b9,90:k1e61,120:at");
}

struct FlagCase {
    const char* query;
    bool fast, paused;
};

TEST(PageOptions, FlagsAsPeopleTypeThem)
{
    // A value of 1 or true means the same as the bare word, whatever the case of its letters, and
    // 0 or false is a valid way to say off, which must raise no problem.
    const FlagCase cases[] = {
        {"fast&paused", true, true},           {"fast=1&paused=1", true, true},
        {"fast=true&paused=true", true, true}, {"fast=TRUE&paused=True", true, true},
        {"fast=0&paused=0", false, false},     {"fast=false&paused=False", false, false},
    };
    for (const FlagCase& flag : cases) {
        const frontends::PageAddress address = parse_page_address(flag.query);
        EXPECT_TRUE(address.problems.empty()) << flag.query;
        EXPECT_EQ(address.options.pacing, flag.fast ? Pacing::fast : Pacing::real_time) << flag.query;
        EXPECT_EQ(address.options.start_paused, flag.paused) << flag.query;
    }
}

// The problem is compared as a whole, so any rewording of a message in the parser must be matched
// here.
struct BadCase {
    const char* query;
    const char* problem;
};

TEST(PageOptions, BadParametersAreNamedAndLeaveTheDefaults)
{
    // Each query is built to raise exactly one problem. A number must be good to its last
    // character: 2x is refused despite its leading 2, and 1e3 despite being a number in C. In a
    // key list only the faulty part is quoted: in 9:39,3:b9 that is 3:b9, since 3 comes after 9.
    // The doubled backslashes expect an escape spelled out as text: %1B%5B2J decodes to an escape
    // byte and [2J, and only the byte is rewritten, as \x1b.
    const BadCase cases[] = {
        {"speed=xt", "speed: 'xt' is not pc, at or host; running at pc"},
        {"speed", "speed: '' is not pc, at or host; running at pc"},
        {"cycles=-1", "cycles: '-1' is not a whole number; running until a key"},
        {"cycles=18446744073709551616", "cycles: '18446744073709551616' is not a whole number; running until a key"},
        {"cycles=2x", "cycles: '2x' is not a whole number; running until a key"},
        {"phosphor=blue", "phosphor: 'blue' is not green, amber, white or six hex digits; green it is"},
        {"fast=yes", "fast: 'yes' is not 1, true, 0 or false; in real time"},
        {"paused=2", "paused: '2' is not 1, true, 0 or false; not paused"},
        {"colour=green", "'colour' is not a parameter of this page (speed, cycles, fast, phosphor, paused, t, keys)"},
        {"t=soon", "t: 'soon' is not a number of seconds from 0; starting at the start"},
        {"t=-1", "t: '-1' is not a number of seconds from 0; starting at the start"},
        {"t=1e3", "t: '1e3' is not a number of seconds from 0; starting at the start"},
        {"keys=5", "keys: '5' is not FRAME:WHAT with frames from 1 upwards, in order; no keys taken"},
        {"keys=9:39,3:b9", "keys: '3:b9' is not FRAME:WHAT with frames from 1 upwards, in order; no keys taken"},
        {"keys=9:zz", "keys: 'zz' is not a scan code (two hexadecimal digits), k and a keystroke (four), pc or at; no keys taken"},
        {"speed=host&t=3", "t, keys: at speed=host a run is not repeatable; starting at the start, no keys"},
        {"speed=host&fast", "fast: has no effect with speed=host, which always keeps the wall clock's time"},
        {"speed=%3Cb%3E", "speed: '<b>' is not pc, at or host; running at pc"},
        // Given twice, neither value is taken, whichever would have been good.
        {"speed=at&speed=vax", "speed: given twice; running at pc"},
        {"cycles=2&cycles=2", "cycles: given twice; running until a key"},
        {"phosphor=amber&speed=pc&phosphor=white", "phosphor: given twice; green it is"},
        {"fast&fast=1&fast", "fast: given twice; in real time"},
        {"paused&paused", "paused: given twice; not paused"},
        // Raw bytes neither end the message nor swallow its quote.
        {"cycles=1%00", "cycles: '1\\x00' is not a whole number; running until a key"},
        {"cycles=%FF%FE", "cycles: '\\xff\\xfe' is not a whole number; running until a key"},
        {"speed=%1B%5B2J", "speed: '\\x1b[2J' is not pc, at or host; running at pc"},
        {"speed=%E2%80%AEcp", "speed: '\\xe2\\x80\\xaecp' is not pc, at or host; running at pc"},
        {"%07=1", "'\\x07' is not a parameter of this page (speed, cycles, fast, phosphor, paused, t, keys)"},
    };
    for (const BadCase& bad : cases) {
        const frontends::PageAddress address = parse_page_address(bad.query);
        // This has to stop the test on a mismatch, because calling front() on an empty list is
        // undefined.
        ASSERT_EQ(address.problems.size(), 1u) << bad.query;
        EXPECT_EQ(address.problems.front(), bad.problem) << bad.query;
        // The defaults hold even where fast was well formed, since speed=host sets it aside. Speed
        // is left out of these shared checks because some of the queries validly choose host.
        EXPECT_EQ(address.options.pacing, Pacing::real_time) << bad.query;
        EXPECT_FALSE(address.options.cycles) << bad.query;
        EXPECT_EQ(address.options.phosphor, frontends::green_phosphor) << bad.query;
        EXPECT_FALSE(address.options.start_paused) << bad.query;
    }
    // A problem with one parameter leaves the others standing: fast is dropped, but host is kept.
    EXPECT_EQ(parse_page_address("speed=host&fast").options.speed, Speed::host);
    // Even two equal values are refused, so the speed is the default pc and not the at that both
    // asked for.
    EXPECT_EQ(parse_page_address("speed=at&speed=at").options.speed, Speed::pc);
}

TEST(PageOptions, EveryProblemIsTold)
{
    // Three bad values, the last of them empty, surround one good flag: parsing must go on past
    // each problem, and fast must still take effect.
    const frontends::PageAddress address = parse_page_address("speed=1&cycles=x&fast&phosphor=");
    EXPECT_EQ(address.problems.size(), 3u);
    EXPECT_EQ(address.options.pacing, Pacing::fast);
}

}  // namespace
