// The views a screenshot can show, taken from a whole headless run as the
// program makes it: at 5 s and at the run's end, the bank view read back
// from its PNG is 720 x 736 and, dot for dot, the card's memory at that
// moment (the copy the frame showing then was drawn from; at the end, the
// card's memory itself) and, for page 1, the trace's `or`, `and` and `zero`
// events up to then applied to a blank page; and the view of both is the
// card's own screenshot at the top left of 720 x 736, the banks to its right.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/program.hpp"
#include "driver/run.hpp"
#include "frontends/headless/scripted_user.hpp"
#include "frontends/recording/output_file.hpp"
#include "frontends/recording/screenshot_recorder.hpp"
#include "machine/machine.hpp"
#include "tests/scratch/scratch_folder.hpp"

namespace {

constexpr int rows_per_bank = 92, bytes_per_row = 90;
constexpr std::uint32_t bank_bytes = 0x2000, page_bytes = 0x8000;
constexpr double moment_seconds = 5;

using Memory = std::vector<std::uint8_t>;

// The card's memory in the frame showing at a moment (the last to end by
// then), with how much of the trace was written by then; and the memory in
// the last frame with video on.
class MemoryLog : public machine::FrameObserver {
public:
    MemoryLog(std::uint64_t at_dots, std::FILE* trace_file, const std::size_t& trace_size)
        : at_dots_(at_dots), trace_file_(trace_file), trace_size_(trace_size)
    {
    }
    void on_frame(const machine::Frame& frame) override
    {
        if (frame.end_dots <= at_dots_) {
            at_moment.assign(frame.memory.begin(), frame.memory.end());
            pc->flush_trace();
            std::fflush(trace_file_);
            trace_at_moment = trace_size_;
        }
        if (frame.video_enabled) last_shown.assign(frame.memory.begin(), frame.memory.end());
    }
    machine::Machine* pc = nullptr;
    Memory at_moment, last_shown;
    std::size_t trace_at_moment = 0;

private:
    std::uint64_t at_dots_;
    std::FILE* trace_file_;
    const std::size_t& trace_size_;
};

// A PNG's palette indices, one a pixel: 0 dark, 1 normal, 2 intense.
struct Indices {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

Indices read_png(const std::string& path)
{
    Indices read;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        ADD_FAILURE() << "no " << path;
        return read;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_png(png, info, PNG_TRANSFORM_PACKING, nullptr);  // a byte for each pixel's index
        read.width = static_cast<int>(png_get_image_width(png, info));
        read.height = static_cast<int>(png_get_image_height(png, info));
        png_bytepp rows = png_get_rows(png, info);
        for (int y = 0; y < read.height; ++y) read.pixels.insert(read.pixels.end(), rows[y], rows[y] + read.width);
    } else {
        ADD_FAILURE() << "libpng could not read " << path;
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return read;
}

// Dot (x, y) of the bank view of `memory`, from the layout alone.
bool bank_dot(const Memory& memory, int x, int y)
{
    const int row = y % rows_per_bank;
    if (row == rows_per_bank - 1 && x >= 16) return false;
    const std::size_t address = bank_bytes * static_cast<std::size_t>(y / rows_per_bank) +
                                static_cast<std::size_t>(bytes_per_row * row + x / 8);
    return (memory[address] >> (7 - x % 8) & 1) != 0;
}

// `shot` from `left` on, against the bank view of `memory`, from its row `first_row` on.
testing::AssertionResult shows_banks(const Indices& shot, int left, const Memory& memory, int first_row = 0)
{
    if (shot.width != left + 720 || shot.height != 736)
        return testing::AssertionFailure() << "the screenshot is " << shot.width << " x " << shot.height;
    if (memory.size() < 0x10000) return testing::AssertionFailure() << "no memory was kept";
    for (int y = first_row; y < 736; ++y)
        for (int x = 0; x < 720; ++x)
            if ((shot.at(left + x, y) != 0) != bank_dot(memory, x, y) || shot.at(left + x, y) > 1)
                return testing::AssertionFailure() << "dot (" << x << "," << y << ") is " << int(shot.at(left + x, y));
    return testing::AssertionSuccess();
}

// The left 720 x 736 of `both` is `card` there and dark past it.
testing::AssertionResult shows_card(const Indices& both, const Indices& card)
{
    for (int y = 0; y < 736; ++y)
        for (int x = 0; x < 720; ++x) {
            const std::uint8_t wanted = x < card.width && y < card.height ? card.at(x, y) : 0;
            if (both.at(x, y) != wanted)
                return testing::AssertionFailure() << "dot (" << x << "," << y << ") is " << int(both.at(x, y)) << ", not "
                                                   << int(wanted);
        }
    return testing::AssertionSuccess();
}

// Page 1 after the trace's frame-buffer writes, from a blank page: accesses
// past it are traced too and write nothing.
Memory page1_from_trace(const std::string& trace)
{
    Memory page(page_bytes, 0);
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string event;
        unsigned offset = 0, value = 0;
        fields >> event >> std::hex >> offset >> value;
        if (event == "or" && offset < page_bytes) page[offset] |= static_cast<std::uint8_t>(value);
        if (event == "and" && offset < page_bytes) page[offset] &= static_cast<std::uint8_t>(~value);
        if (event == "zero")
            for (unsigned byte = offset; byte < offset + 2 * value && byte < page_bytes; ++byte) page[byte] = 0;
    }
    return page;
}

frontends::OutputFile create(const std::string& path)
{
    frontends::ErrorOr<frontends::OutputFile> file = frontends::OutputFile::create(path);
    if (file.is_error()) ADD_FAILURE() << file.error().message();
    return file.release_value();
}

TEST(ScreenshotViews, TheBanksAreTheCardsMemoryAndBothAreThePictureBesideThem)
{
    const tests::ScratchFolder folder("views");
    const auto path = [&folder](const char* name) { return folder.file(name).string(); };
    const std::uint64_t at_dots = machine::crystal_16_000.dots(moment_seconds);
    struct Shot {
        const char* name;
        frontends::RecordingView view;
        bool at_moment;
    };
    const Shot shots[] = {{"banks-5.png", frontends::RecordingView::banks, true},
                          {"banks-end.png", frontends::RecordingView::banks, false},
                          {"both-5.png", frontends::RecordingView::both, true},
                          {"both-end.png", frontends::RecordingView::both, false},
                          {"card-5.png", frontends::RecordingView::card, true},
                          {"card-end.png", frontends::RecordingView::card, false}};

    char* trace_text = nullptr;
    std::size_t trace_size = 0;
    std::FILE* trace_file = open_memstream(&trace_text, &trace_size);
    Memory end_memory;
    MemoryLog log(at_dots, trace_file, trace_size);
    {
        std::vector<std::unique_ptr<frontends::ScreenshotRecorder>> recorders;
        for (const Shot& shot : shots)
            recorders.push_back(std::make_unique<frontends::ScreenshotRecorder>(
                create(path(shot.name)), frontends::green_phosphor,
                shot.at_moment ? std::optional<std::uint64_t>(at_dots) : std::nullopt, machine::crystal_16_000,
                shot.view));
        // As the program runs headless: one cycle, then the card left as the program left it.
        machine::Machine pc(machine::Speed::pc, machine::Pacing::fast, load_program);
        pc.trace_to(trace_file);
        log.pc = &pc;
        pc.set_console([](std::string_view) {});
        for (const auto& recorder : recorders) pc.add_frame_observer(recorder.get());
        pc.add_frame_observer(&log);
        frontends::ScriptedUser user(1);
        pc.add_key_source(&user);
        run_demonstration();
        pc.finish_frame_under_way();
        ASSERT_TRUE(pc.flush_trace());
        end_memory.assign(pc.card().memory(), pc.card().memory() + machine::Card::memory_size);
        for (const auto& recorder : recorders) {
            const frontends::ErrorOr<void> written = recorder->finish();
            ASSERT_FALSE(written.is_error()) << written.error().message();
        }
    }
    std::fclose(trace_file);
    const std::string trace(trace_text, trace_size);
    std::free(trace_text);

    // At 5 s the program is drawing: page 1 is neither blank nor what it ends as.
    ASSERT_EQ(log.last_shown, end_memory) << "the last frame shows the card as the program left it";
    const Memory page1_at_moment(log.at_moment.begin() + page_bytes, log.at_moment.end());
    ASSERT_NE(page1_at_moment, Memory(page_bytes, 0));
    ASSERT_NE(log.at_moment, end_memory);
    ASSERT_NE(Memory(end_memory.begin() + page_bytes, end_memory.end()), Memory(page_bytes, 0));

    const Indices banks_at_moment = read_png(path("banks-5.png")), banks_at_end = read_png(path("banks-end.png"));
    EXPECT_TRUE(shows_banks(banks_at_moment, 0, log.at_moment));
    EXPECT_TRUE(shows_banks(banks_at_end, 0, end_memory));
    Memory traced(machine::Card::memory_size, 0);
    const Memory page1 = page1_from_trace(trace);
    std::copy(page1.begin(), page1.end(), traced.begin() + page_bytes);
    EXPECT_TRUE(shows_banks(banks_at_end, 0, traced, 4 * rows_per_bank)) << "page 1 as the trace wrote it";
    const Memory page1_then = page1_from_trace(trace.substr(0, log.trace_at_moment));
    std::copy(page1_then.begin(), page1_then.end(), traced.begin() + page_bytes);
    EXPECT_TRUE(shows_banks(banks_at_moment, 0, traced, 4 * rows_per_bank)) << "page 1 as the trace had written it by 5 s";

    const Indices both_at_moment = read_png(path("both-5.png")), both_at_end = read_png(path("both-end.png"));
    const Indices card_at_moment = read_png(path("card-5.png")), card_at_end = read_png(path("card-end.png"));
    EXPECT_EQ(card_at_moment.height, 348) << "graphics at 5 s";
    EXPECT_EQ(card_at_end.height, 350) << "the text screen at the end";
    EXPECT_TRUE(shows_banks(both_at_moment, 720, log.at_moment));
    EXPECT_TRUE(shows_banks(both_at_end, 720, end_memory));
    EXPECT_TRUE(shows_card(both_at_moment, card_at_moment));
    EXPECT_TRUE(shows_card(both_at_end, card_at_end));
}

}  // namespace
