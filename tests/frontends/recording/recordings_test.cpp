// The recordings hold what the card showed: a GIF decoded with giflib gives,
// frame by frame, pictures the card really showed at those times, with delays
// that add up to the run's length and five seconds' hold of the last; a PNG read back with libpng is the picture
// at one bit a pixel with the monitor's pixel shape; the same run gives the
// same bytes; and an output file is either complete or absent, in a working
// folder however deep.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <png.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "driver/run.hpp"
#include "frontends/headless/scripted_user.hpp"
#include "frontends/recording/gif_encoder.hpp"
#include "frontends/recording/gif_recorder.hpp"
#include "frontends/recording/output_file.hpp"
#include "frontends/recording/png_image.hpp"
#include "frontends/recording/screenshot_recorder.hpp"
#include "machine/machine.hpp"
#include "tests/support/frames.hpp"
#include "tests/scratch/scratch_folder.hpp"

namespace {

namespace fs = std::filesystem;

struct ShownFrame {
    std::int64_t hundredths;  // rounded, from the first frame
    machine::Picture picture;
};

// Every frame the card finishes, as the recorder should see it.
class FrameLog : public machine::FrameObserver {
public:
    explicit FrameLog(machine::DotClock dot_clock = machine::crystal_16_000) : clock(dot_clock) {}
    void on_frame(const machine::Frame& frame) override
    {
        if (frames.empty()) origin = frame.end_dots;
        const std::uint64_t per_hundredth = clock.hz() / 100;
        frames.push_back({static_cast<std::int64_t>((frame.end_dots - origin + per_hundredth / 2) / per_hundredth),
                          frontends::fit_picture(frame.picture, frontends::GifRecorder::width, frontends::GifRecorder::height)});
        graphics_frames += frame.graphics;
    }
    machine::DotClock clock;
    std::uint64_t origin = 0;
    std::vector<ShownFrame> frames;
    std::size_t graphics_frames = 0;
};

std::vector<std::string> names_in(const tests::ScratchFolder& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder.path())) found.push_back(entry.path().filename().string());
    return found;
}

// What went wrong, or nothing: an assertion on it shows the message when it fails.
std::string failure(const frontends::ErrorOr<void>& result) { return result.is_error() ? result.error().message() : ""; }

frontends::OutputFile create(const std::string& path)
{
    frontends::ErrorOr<frontends::OutputFile> file = frontends::OutputFile::create(path);
    if (file.is_error()) ADD_FAILURE() << file.error().message();
    return file.release_value();
}

// One whole cycle at PC speed, run as fast as the host can, recorded.
void record_one_cycle(const std::string& path, FrameLog* log,
                      frontends::RecordingShape shape = frontends::RecordingShape::card,
                      machine::DotClock crystal = machine::crystal_16_000)
{
    frontends::GifRecorder recorder(create(path), frontends::green_phosphor, shape, crystal);
    machine::Machine pc(machine::Speed::pc, machine::Pacing::fast, {}, crystal);
    pc.set_console([](std::string_view) {});
    pc.add_frame_observer(&recorder);
    if (log != nullptr) pc.add_frame_observer(log);
    frontends::ScriptedUser user(1);
    pc.add_key_source(&user);
    run_demonstration();
    ASSERT_EQ(failure(recorder.finish()), "");
}

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct DecodedFrame {
    std::int64_t start;  // hundredths from the first frame
    int delay;
    machine::Picture picture;  // the whole screen after this frame is drawn
};

// How a recording of each shape is laid out: GIF pixels per card pixel and
// the header's pixel aspect byte, 64 x width / height - 15.
struct ShapeCase {
    frontends::RecordingShape shape;
    int block_width, block_height;
    int aspect_byte;
};
const ShapeCase card_shape{frontends::RecordingShape::card, 1, 1, 26};         // 29:45
const ShapeCase monitor_shape{frontends::RecordingShape::monitor, 2, 3, 47};  // 14.5:15

// Decodes every frame onto a screen the frames before it left, a transparent
// pixel leaving what is there, and reads each block of GIF pixels back as one
// card pixel, which every GIF pixel of the block must agree with.
std::vector<DecodedFrame> decode_gif(const std::string& path, bool& loops, const ShapeCase& shape = card_shape)
{
    int status = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &status);
    EXPECT_NE(gif, nullptr) << GifErrorString(status);
    if (gif == nullptr) return {};
    EXPECT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    EXPECT_EQ(gif->SWidth, 720 * shape.block_width);
    EXPECT_EQ(gif->SHeight, 350 * shape.block_height) << "tall enough for the text screen";
    EXPECT_EQ(gif->AspectByte, shape.aspect_byte);
    EXPECT_EQ(gif->SColorMap->ColorCount, 4) << "black, normal, intense and the transparent index";
    loops = false;
    std::vector<GifPixelType> shown(static_cast<std::size_t>(gif->SWidth * gif->SHeight), 0);
    machine::Picture screen;
    screen.resize(720, 350);
    std::vector<DecodedFrame> frames;
    std::int64_t time = 0;
    for (int index = 0; index < gif->ImageCount; ++index) {
        const SavedImage& image = gif->SavedImages[index];
        for (int block = 0; block < image.ExtensionBlockCount; ++block) {
            const ExtensionBlock& extension = image.ExtensionBlocks[block];
            if (extension.Function == APPLICATION_EXT_FUNC_CODE && extension.ByteCount == 11 &&
                std::string(reinterpret_cast<const char*>(extension.Bytes), 11) == "NETSCAPE2.0")
                loops = true;
        }
        GraphicsControlBlock control{};
        EXPECT_EQ(DGifSavedExtensionToGCB(gif, index, &control), GIF_OK);
        EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT) << "frame " << index;
        const int transparent = index == 0 ? NO_TRANSPARENT_COLOR : 3;  // nothing is shown under the first frame
        EXPECT_EQ(control.TransparentColor, transparent) << "frame " << index;
        const GifImageDesc& at = image.ImageDesc;
        EXPECT_EQ(at.ColorMap, nullptr) << "frame " << index << " has a palette of its own";
        for (int y = 0; y < at.Height; ++y)
            for (int x = 0; x < at.Width; ++x) {
                const GifPixelType pixel = image.RasterBits[y * at.Width + x];
                EXPECT_LT(pixel, 4);
                if (pixel == control.TransparentColor) continue;
                EXPECT_NE(pixel, 3) << "the transparent index is drawn in frame " << index;
                shown[static_cast<std::size_t>((at.Top + y) * gif->SWidth + at.Left + x)] = pixel;
            }
        int disagreeing = 0;
        for (int y = 0; y < gif->SHeight; ++y)
            for (int x = 0; x < gif->SWidth; ++x) {
                const GifPixelType pixel = shown[static_cast<std::size_t>(y * gif->SWidth + x)];
                const int card_x = x / shape.block_width, card_y = y / shape.block_height;
                if (x % shape.block_width == 0 && y % shape.block_height == 0)
                    screen.put(card_x, card_y, static_cast<machine::Level>(pixel));
                else if (pixel != shown[static_cast<std::size_t>(card_y * shape.block_height * gif->SWidth +
                                                                  card_x * shape.block_width)])
                    ++disagreeing;
            }
        EXPECT_EQ(disagreeing, 0) << "GIF pixels that differ from their block in frame " << index;
        frames.push_back({time, control.DelayTime, screen});
        time += control.DelayTime;
    }
    DGifCloseFile(gif, &status);
    return frames;
}

// Every frame of a recording is a picture the card showed in that frame's
// time, and the delays add up to the run's length.
void expect_shown_in_their_time(const std::vector<DecodedFrame>& decoded, const FrameLog& log)
{
    ASSERT_FALSE(decoded.empty());
    // Fewer frames than the card showed: identical ones are merged.
    EXPECT_LT(decoded.size(), log.frames.size());

    for (std::size_t k = 0; k < decoded.size(); ++k) {
        const DecodedFrame& frame = decoded[k];
        EXPECT_GE(frame.delay, frontends::GifRecorder::shortest_delay) << "frame " << k;
        bool shown = false;
        for (const ShownFrame& card : log.frames)
            shown = shown || (card.hundredths >= frame.start && card.hundredths < frame.start + frame.delay &&
                              card.picture == frame.picture);
        EXPECT_TRUE(shown) << "GIF frame " << k << " at " << frame.start << "/100 s is no picture the card showed then";
    }
    EXPECT_EQ(decoded.back().picture, log.frames.back().picture);
    // The last picture, the report, stays up its frame and five seconds more, long enough to read it.
    EXPECT_EQ(decoded.back().delay, frontends::GifRecorder::shortest_delay + 500);
    // No drift: the delays add up to the run's length, to the hundredth, and that hold.
    EXPECT_EQ(decoded.back().start + decoded.back().delay, log.frames.back().hundredths + frontends::GifRecorder::shortest_delay +
                                                               frontends::GifRecorder::last_frame_delay);
}

TEST(GifRecording, EachFrameIsAPictureTheCardShowedInThatFramesTime)
{
    const tests::ScratchFolder folder("recordings");
    FrameLog log;
    record_one_cycle(folder.file("cycle.gif"), &log);
    bool loops = false;
    const std::vector<DecodedFrame> decoded = decode_gif(folder.file("cycle.gif"), loops);
    EXPECT_TRUE(loops);
    expect_shown_in_their_time(decoded, log);
}

// At 16.257 MHz the card shows 50.85 graphics frames a second and 49.82 text
// ones: the recording's time is that many frames' worth, not the 16.000 MHz card's.
TEST(GifRecording, WithTheOtherCrystalTheDelaysFollowItsFrameRate)
{
    const tests::ScratchFolder folder("recordings");
    FrameLog log(machine::crystal_16_257);
    record_one_cycle(folder.file("cycle.gif"), &log, frontends::RecordingShape::card, machine::crystal_16_257);
    bool loops = false;
    const std::vector<DecodedFrame> decoded = decode_gif(folder.file("cycle.gif"), loops);
    expect_shown_in_their_time(decoded, log);
    ASSERT_FALSE(decoded.empty());
    const std::size_t text_frames = log.frames.size() - log.graphics_frames;
    // From the first frame's end to the last's: one frame fewer than were shown.
    const double seconds = double(log.graphics_frames) / 50.854 + double(text_frames) / 49.816 - 1 / 49.816;
    const std::int64_t recorded = decoded.back().start + decoded.back().delay - frontends::GifRecorder::shortest_delay -
                                  frontends::GifRecorder::last_frame_delay;
    EXPECT_NEAR(double(recorded) / 100, seconds, 0.03) << log.graphics_frames << " graphics and " << text_frames << " text frames";
}

// The recording ends on the text screen: the report as the console printed
// it, a lit cell for each printed character and a dark one for each blank,
// and nothing below the row the cursor is left on.
TEST(GifRecording, EndsOnTheReportOnTheTextScreen)
{
    const tests::ScratchFolder folder("recordings");
    std::string report;
    {
        frontends::GifRecorder recorder(create(folder.file("run.gif")), frontends::green_phosphor);
        machine::Machine pc(machine::Speed::at, machine::Pacing::fast);
        pc.set_console([&report](std::string_view text) { report += text; });
        pc.add_frame_observer(&recorder);
        frontends::ScriptedUser user(0);
        pc.add_key_source(&user);
        run_demonstration();
        pc.finish_frame_under_way();
        ASSERT_EQ(failure(recorder.finish()), "");
    }
    bool loops = false;
    const std::vector<DecodedFrame> decoded = decode_gif(folder.file("run.gif"), loops);
    ASSERT_FALSE(decoded.empty());
    const machine::Picture& screen = decoded.back().picture;
    constexpr int cell_width = 9, cell_height = 14;
    const auto cell_lit = [&screen](int row, int column) {
        for (int y = row * cell_height; y < (row + 1) * cell_height; ++y)
            for (int x = column * cell_width; x < (column + 1) * cell_width; ++x)
                if (screen.lit(x, y)) return true;
        return false;
    };
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = report.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(report.substr(start, end - start));
    ASSERT_EQ(lines.size(), 11u);
    ASSERT_EQ(lines[0], "On  point = ffff");
    const int cursor_row = static_cast<int>(lines.size());
    for (int row = 0; row < 25; ++row)
        for (int column = 0; column < 80; ++column) {
            const std::string& line = row < cursor_row ? lines[static_cast<std::size_t>(row)] : std::string();
            const bool printed = column < static_cast<int>(line.size()) && line[static_cast<std::size_t>(column)] != ' ';
            if (row == cursor_row && column == 0) continue;  // the cursor, lit or not as it blinks
            EXPECT_EQ(cell_lit(row, column), printed) << "row " << row << " column " << column;
        }
}

// A picture that stands longer than one frame's delay field holds (655.35 s)
// is sent again for the rest of its time, and the times still add up.
TEST(GifRecording, AStillPictureLongerThanTheDelayFieldKeepsItsTime)
{
    const tests::ScratchFolder folder("recordings");
    frontends::GifRecorder recorder(create(folder.file("still.gif")), frontends::green_phosphor);
    machine::Picture blank, lit;
    blank.resize(720, 350);
    lit.resize(720, 350);
    lit.bits[0] = 0x80;
    constexpr std::uint64_t dots_per_second = machine::crystal_16_000.hz();
    recorder.on_frame(test_support::WholeFrame(blank, 0, true, true));
    recorder.on_frame(test_support::WholeFrame(lit, 1500 * dots_per_second, true, true));  // 1,500 s later
    ASSERT_EQ(failure(recorder.finish()), "");
    bool loops = false;
    const std::vector<DecodedFrame> decoded = decode_gif(folder.file("still.gif"), loops);
    ASSERT_GE(decoded.size(), 4u);
    for (const DecodedFrame& frame : decoded) EXPECT_GE(frame.delay, frontends::GifRecorder::shortest_delay);
    EXPECT_EQ(decoded.back().start, 150000) << "the lit picture comes 1,500 s in";
    EXPECT_EQ(decoded.back().picture, lit);
    EXPECT_EQ(decoded[decoded.size() - 2].picture, blank);
}

// A recording compares and sends only the rows its frames say they changed,
// and still holds each picture shown: the changes of frames merged into one
// (one too soon after the last), a change undone before it is written, the
// text screen's two rows more and fewer, two sizes fitted to the same
// picture, a picture narrower than the recording, and frames that say every
// row changed though none did.
TEST(GifRecording, FramesThatChangeSomeRowsGiveEveryPictureShown)
{
    struct Dot {
        int x, y;
    };
    // A picture with these dots lit, or with rows lit all across; cut and padded to the recording's size.
    const auto picture = [](int width, int height, std::vector<Dot> dots, std::vector<int> lit_rows = {}) {
        machine::Picture drawn;
        drawn.resize(width, height);
        for (const Dot& dot : dots) drawn.put(dot.x, dot.y, machine::Level::normal);
        for (const int y : lit_rows)
            std::fill_n(drawn.bits.begin() + y * drawn.stride, drawn.stride, std::uint8_t{0xFF});  // past the edge too
        return drawn;
    };
    const auto shown = [](std::vector<Dot> dots, std::vector<int> lit_rows = {}, int lit_width = 720) {
        machine::Picture screen;
        screen.resize(720, 350);
        for (const Dot& dot : dots) screen.put(dot.x, dot.y, machine::Level::normal);
        for (const int y : lit_rows)
            for (int x = 0; x < lit_width; ++x) screen.put(x, y, machine::Level::normal);
        return screen;
    };
    struct Step {
        std::int64_t hundredths;
        machine::Picture picture;
        bool every_row = false;  // the frame says every row changed
    };
    struct Written {
        std::int64_t start;
        machine::Picture picture;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<Written> written;
    };
    const Case cases[] = {
        {"merged changes",
         {{0, picture(720, 348, {})},
          {10, picture(720, 348, {{1, 5}})},
          {11, picture(720, 348, {{1, 5}, {2, 100}})},
          {20, picture(720, 348, {{1, 5}, {2, 100}, {3, 200}})}},
         {{0, shown({})}, {10, shown({{1, 5}, {2, 100}})}, {20, shown({{1, 5}, {2, 100}, {3, 200}})}}},
        {"a change undone",
         {{0, picture(720, 348, {{9, 9}})},
          {10, picture(720, 348, {{9, 9}, {1, 5}})},
          {11, picture(720, 348, {{9, 9}})},
          {20, picture(720, 348, {{9, 9}, {7, 7}})}},
         {{0, shown({{9, 9}})}, {10, shown({{9, 9}})}, {20, shown({{9, 9}, {7, 7}})}}},
        {"the text screen's rows",
         {{0, picture(720, 348, {{0, 347}})},
          {10, picture(720, 350, {{0, 347}, {0, 349}, {719, 348}})},
          {20, picture(720, 348, {{0, 347}})}},
         {{0, shown({{0, 347}})}, {10, shown({{0, 347}, {0, 349}, {719, 348}})}, {20, shown({{0, 347}})}}},
        {"two sizes, one picture",
         {{0, picture(720, 348, {})}, {10, picture(720, 350, {})}, {20, picture(720, 348, {{5, 5}})}},
         {{0, shown({})}, {20, shown({{5, 5}})}}},
        {"a narrower picture",
         {{0, picture(720, 348, {})},
          {10, picture(716, 348, {}, {3})},
          {15, picture(716, 348, {}, {3, 9})},
          {20, picture(720, 348, {})}},
         {{0, shown({})}, {10, shown({}, {3}, 716)}, {15, shown({}, {3, 9}, 716)}, {20, shown({})}}},
        {"every row said changed",
         {{0, picture(720, 348, {{4, 4}}), true},
          {10, picture(720, 348, {{4, 4}}), true},
          {20, picture(720, 348, {{4, 4}, {8, 8}}), true}},
         {{0, shown({{4, 4}})}, {20, shown({{4, 4}, {8, 8}})}}},
    };
    constexpr std::uint64_t dots_per_hundredth = machine::crystal_16_000.hz() / 100;
    for (const Case& test : cases) {
        const tests::ScratchFolder folder("recordings");
        {
            frontends::GifRecorder recorder(create(folder.file("rows.gif")), frontends::green_phosphor);
            test_support::FrameFeed feed;
            for (const Step& step : test.steps) {
                const auto end_dots = static_cast<std::uint64_t>(step.hundredths) * dots_per_hundredth;
                const machine::Frame& frame = feed.next(step.picture, end_dots);
                if (step.every_row) recorder.on_frame(test_support::WholeFrame(step.picture, end_dots, true, true));
                else recorder.on_frame(frame);
            }
            ASSERT_EQ(failure(recorder.finish()), "") << test.name;
        }
        bool loops = false;
        const std::vector<DecodedFrame> decoded = decode_gif(folder.file("rows.gif"), loops);
        ASSERT_EQ(decoded.size(), test.written.size()) << test.name;
        for (std::size_t k = 0; k < decoded.size(); ++k) {
            EXPECT_EQ(decoded[k].start, test.written[k].start) << test.name << ", frame " << k;
            EXPECT_TRUE(decoded[k].picture == test.written[k].picture) << test.name << ", frame " << k;
        }
    }
}

// The encoder's pixels decode, in giflib's decoder, to what was put in,
// whatever they are: noise that fills the code table again and again (code
// widths up to 12 bits, clear codes), runs far longer than the longest
// string of their index, and runs of every index ended at every length,
// each given whole or in two pieces, as the rows of a frame cut them.
TEST(GifEncoder, PixelsComeBackAsPut)
{
    struct Case {
        const char* name;
        int width, height;
        std::vector<std::uint8_t> (*pixels)(std::size_t count);
    };
    const Case cases[] = {
        {"noise", 720, 350,
         [](std::size_t count) {
             std::mt19937 random(18);
             std::vector<std::uint8_t> pixels(count);
             for (auto& pixel : pixels) pixel = static_cast<std::uint8_t>(random() % 4);
             return pixels;
         }},
        {"one long run", 1440, 1050, [](std::size_t count) { return std::vector<std::uint8_t>(count, 3); }},
        {"runs of every length", 640, 480,
         [](std::size_t count) {
             std::vector<std::uint8_t> pixels;
             for (std::size_t length = 1; pixels.size() < count; ++length)
                 pixels.insert(pixels.end(), std::min(length % 5000, count - pixels.size()),
                               static_cast<std::uint8_t>(length % 4));
             return pixels;
         }},
        {"dots before runs", 720, 350,
         [](std::size_t count) {
             std::mt19937 random(20);
             std::vector<std::uint8_t> pixels;
             while (pixels.size() < count) {
                 const auto dots = std::min<std::size_t>(random() % 4, count - pixels.size());
                 for (std::size_t k = 0; k < dots; ++k) pixels.push_back(static_cast<std::uint8_t>(random() % 3));
                 pixels.insert(pixels.end(), std::min<std::size_t>(random() % 900, count - pixels.size()), 3);
             }
             return pixels;
         }},
        {"a pixel", 1, 1, [](std::size_t) { return std::vector<std::uint8_t>{2}; }},
    };
    const tests::ScratchFolder folder("recordings");
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> pixels = c.pixels(static_cast<std::size_t>(c.width * c.height));
        frontends::GifEncoder encoder;
        std::vector<std::uint8_t> bytes;
        encoder.header(bytes, c.width, c.height, 0, {});
        encoder.begin_frame(bytes, {0, 0, c.width, c.height, 7, std::nullopt});
        // Each run whole, or cut in two, as rows cut them.
        std::mt19937 random(19);
        for (std::size_t at = 0; at < pixels.size();) {
            const auto same = static_cast<std::size_t>(
                std::find_if(pixels.begin() + static_cast<std::ptrdiff_t>(at), pixels.end(),
                             [&](std::uint8_t pixel) { return pixel != pixels[at]; }) -
                pixels.begin()) - at;
            const std::size_t piece = same > 1 && random() % 2 == 0 ? random() % (same - 1) + 1 : same;
            encoder.put_run(pixels[at], piece);
            at += piece;
        }
        encoder.end_frame();
        encoder.trailer(bytes);
        const std::string path = folder.file("encoded.gif");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        int status = 0;
        GifFileType* gif = DGifOpenFileName(path.c_str(), &status);
        ASSERT_NE(gif, nullptr) << c.name;
        ASSERT_EQ(DGifSlurp(gif), GIF_OK) << c.name << ": " << GifErrorString(gif->Error);
        ASSERT_EQ(gif->ImageCount, 1) << c.name;
        const SavedImage& image = gif->SavedImages[0];
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), image.RasterBits)) << c.name;
        GraphicsControlBlock control{};
        EXPECT_EQ(DGifSavedExtensionToGCB(gif, 0, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, 7) << c.name;
        DGifCloseFile(gif, &status);
    }
}

TEST(GifRecording, TheSameRunGivesTheSameBytes)
{
    const tests::ScratchFolder folder("recordings");
    record_one_cycle(folder.file("first.gif"), nullptr);
    record_one_cycle(folder.file("second.gif"), nullptr);
    const std::string first = contents(folder.file("first.gif"));
    EXPECT_EQ(first.substr(0, 6), "GIF89a");
    EXPECT_EQ(first, contents(folder.file("second.gif")));
}

// Either shape holds the same frames at the same times: the monitor's blows
// each card pixel up to a block, in a header of its size and pixel aspect.
TEST(GifRecording, EachShapeHoldsTheSameFrames)
{
    const tests::ScratchFolder folder("recordings");
    record_one_cycle(folder.file("card.gif"), nullptr);
    record_one_cycle(folder.file("monitor.gif"), nullptr, monitor_shape.shape);
    bool loops = false;
    const std::vector<DecodedFrame> card = decode_gif(folder.file("card.gif"), loops);
    const std::vector<DecodedFrame> monitor = decode_gif(folder.file("monitor.gif"), loops, monitor_shape);
    ASSERT_FALSE(card.empty());
    ASSERT_EQ(monitor.size(), card.size());
    for (std::size_t k = 0; k < card.size(); ++k) {
        EXPECT_EQ(monitor[k].delay, card[k].delay) << "frame " << k;
        EXPECT_EQ(monitor[k].picture, card[k].picture) << "frame " << k;
    }
}

// A PNG file opened and its header read, closed again at the end; a libpng
// error while reading the header leaves `header_read` false.
struct ReadPng {
    explicit ReadPng(const std::string& path) : file(std::fopen(path.c_str(), "rb"))
    {
        if (file == nullptr) return;
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png)) != 0) return;
        png_init_io(png, file);
        png_read_info(png, info);
        header_read = true;
    }
    ~ReadPng()
    {
        if (png != nullptr) png_destroy_read_struct(&png, &info, nullptr);
        if (file != nullptr) std::fclose(file);
    }
    ReadPng(const ReadPng&) = delete;
    ReadPng& operator=(const ReadPng&) = delete;

    std::FILE* file;
    png_structp png = nullptr;
    png_infop info = nullptr;
    bool header_read = false;
};

TEST(PngImage, HoldsThePictureAtOneBitAPixelWithThePixelShape)
{
    const tests::ScratchFolder folder("recordings");
    machine::Picture picture;
    picture.resize(720, 348);
    for (int x = 0; x < 720; ++x) picture.bits[static_cast<std::size_t>(347 * picture.stride + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    picture.bits[0] = 0x80;  // the top-left pixel
    ASSERT_EQ(failure(frontends::save_png(folder.file("shot.png"), picture, frontends::amber_phosphor)), "");

    ReadPng read(folder.file("shot.png"));
    ASSERT_TRUE(read.header_read);
    png_structp png = read.png;
    png_infop info = read.info;
    EXPECT_EQ(png_get_image_width(png, info), 720u);
    EXPECT_EQ(png_get_image_height(png, info), 348u);
    EXPECT_EQ(png_get_bit_depth(png, info), 1);
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &palette, &entries);
    ASSERT_EQ(entries, 2);
    EXPECT_EQ(palette[1].red, frontends::amber_phosphor.red);
    EXPECT_EQ(palette[1].green, frontends::amber_phosphor.green);
    EXPECT_EQ(palette[0].red + palette[0].green + palette[0].blue, 0);
    png_uint_32 across = 0, down = 0;
    int unit = 0;
    ASSERT_TRUE(png_get_pHYs(png, info, &across, &down, &unit));
    // Pixels per unit: 45 across for 29 down is a pixel 29/45 as wide as tall.
    EXPECT_EQ(across, 45u);
    EXPECT_EQ(down, 29u);
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(picture.stride) * 348);
    for (int y = 0; y < 348; ++y) png_read_row(png, rows.data() + static_cast<std::size_t>(y * picture.stride), nullptr);
    EXPECT_EQ(rows, picture.bits);
}

// What a PNG file holds, for comparing with a picture saved directly.
std::string png_of(const tests::ScratchFolder& folder, const machine::Picture& picture)
{
    EXPECT_EQ(failure(frontends::save_png(folder.file("expected.png"), picture, frontends::green_phosphor)), "");
    return contents(folder.file("expected.png"));
}

// Frames handed over as the machine does: the picture only when the recorder
// wants it scanned out, else one it must never read (every other pixel lit).
void show(frontends::ScreenshotRecorder& screenshot, const machine::Picture& picture, std::uint64_t end_dots,
          bool graphics, bool video_enabled)
{
    static const machine::Picture unread = [] {
        machine::Picture stale;
        stale.resize(720, 348);
        std::fill(stale.bits.begin(), stale.bits.end(), std::uint8_t{0xAA});
        return stale;
    }();
    const bool wanted = screenshot.wants_picture(end_dots, video_enabled);
    screenshot.on_frame(test_support::WholeFrame(wanted ? picture : unread, end_dots, graphics, video_enabled));
}

TEST(ScreenshotRecorder, WritesTheLastFrameShownInEitherModeNotTheDarkOnesAfterIt)
{
    const tests::ScratchFolder folder("recordings");
    machine::Picture graphics, dark, text;
    graphics.resize(720, 348);
    graphics.bits[5] = 0xFF;
    dark.resize(720, 348);
    text.resize(720, 350);
    text.bits[7] = 0x0F;
    {
        frontends::ScreenshotRecorder screenshot(create(folder.file("text.png")), frontends::green_phosphor);
        show(screenshot, graphics, 100, true, true);
        show(screenshot, dark, 150, true, false);  // a mode switch with video off
        show(screenshot, text, 200, false, true);
        ASSERT_EQ(failure(screenshot.finish()), "");
    }
    EXPECT_EQ(contents(folder.file("text.png")), png_of(folder, text));
    {
        frontends::ScreenshotRecorder screenshot(create(folder.file("graphics.png")), frontends::green_phosphor);
        show(screenshot, graphics, 100, true, true);
        show(screenshot, dark, 150, false, false);
        ASSERT_EQ(failure(screenshot.finish()), "");
    }
    EXPECT_EQ(contents(folder.file("graphics.png")), png_of(folder, graphics)) << "dark frames are not pictures";
}

// A frame shows from its end until the next one ends: asked for a moment,
// the recorder keeps the frame on the screen then, dark or not; asked for a
// moment before the first frame has ended (0 among them), the first frame.
TEST(ScreenshotRecorder, AtAnEmulatedTimeTakesTheFrameShowingThen)
{
    const tests::ScratchFolder folder("recordings");
    machine::Picture first, second, third;
    for (machine::Picture* picture : {&first, &second, &third}) picture->resize(720, 348);
    first.bits[0] = 0x80;
    third.bits[1] = 0x80;
    struct Case {
        std::uint64_t at;
        const machine::Picture* expected;  // null: no screenshot, and why
        const char* why;
    };
    for (const Case& c : {Case{100, &first, nullptr}, Case{199, &first, nullptr}, Case{200, &second, nullptr},
                          Case{299, &second, nullptr}, Case{99, &first, nullptr}, Case{0, &first, nullptr},
                          Case{300, nullptr, "before"}}) {
        const std::string name = folder.file("at-" + std::to_string(c.at) + ".png");
        frontends::ScreenshotRecorder screenshot(create(name), frontends::green_phosphor, c.at);
        show(screenshot, first, 100, true, true);
        show(screenshot, second, 200, true, false);
        show(screenshot, third, 300, true, true);
        const std::string error = failure(screenshot.finish());
        if (c.expected == nullptr) {
            EXPECT_NE(error.find(c.why), std::string::npos) << c.at << ": " << error;
            EXPECT_FALSE(fs::exists(name)) << c.at;
        } else {
            EXPECT_EQ(error, "") << c.at;
            EXPECT_EQ(contents(name), png_of(folder, *c.expected)) << c.at;
        }
    }
}

TEST(PngImage, HoldsIntensePixelsAtTwoBitsAPixelWithTheTextScreensShape)
{
    const tests::ScratchFolder folder("recordings");
    machine::Picture picture;
    picture.resize(720, 350);
    picture.put(0, 0, machine::Level::normal);
    picture.put(1, 0, machine::Level::intense);
    picture.put(719, 349, machine::Level::intense);
    ASSERT_EQ(failure(frontends::save_png(folder.file("text.png"), picture, frontends::green_phosphor)), "");

    ReadPng read(folder.file("text.png"));
    ASSERT_TRUE(read.header_read);
    png_structp png = read.png;
    png_infop info = read.info;
    EXPECT_EQ(png_get_image_height(png, info), 350u);
    EXPECT_EQ(png_get_bit_depth(png, info), 2);
    png_colorp palette = nullptr;
    int entries = 0;
    png_get_PLTE(png, info, &palette, &entries);
    ASSERT_EQ(entries, 3);
    const frontends::Colour intense = frontends::level_colour(frontends::green_phosphor, machine::Level::intense);
    EXPECT_EQ(palette[2].red, intense.red);
    EXPECT_EQ(palette[2].blue, intense.blue);
    png_uint_32 across = 0, down = 0;
    int unit = 0;
    ASSERT_TRUE(png_get_pHYs(png, info, &across, &down, &unit));
    // 720 x 350 on a 4:3 screen: a pixel 35/54 as wide as tall.
    EXPECT_EQ(across, 54u);
    EXPECT_EQ(down, 35u);
    std::vector<png_byte> row(180);
    png_read_row(png, row.data(), nullptr);
    EXPECT_EQ(row[0], 0x60) << "normal, then intense, then two dark pixels";
    for (int y = 1; y < 350; ++y) png_read_row(png, row.data(), nullptr);
    EXPECT_EQ(row[179], 0x02);
}

TEST(OutputFile, IsCompleteUnderItsNameOrNotThereAtAll)
{
    const tests::ScratchFolder folder("recordings");
    const auto in_missing_folder = frontends::OutputFile::create(folder.file("missing/out.gif"));
    ASSERT_TRUE(in_missing_folder.is_error());
    EXPECT_NE(in_missing_folder.error().message().find("missing/out.gif"), std::string::npos);
    EXPECT_TRUE(frontends::OutputFile::create(folder.file("")).is_error()) << "a folder is no file";

    {
        auto abandoned = create(folder.file("abandoned.gif"));
        std::fputs("half", abandoned.stream());
        EXPECT_EQ(names_in(folder).size(), 1u) << "written under a temporary name";
    }
    EXPECT_TRUE(names_in(folder).empty()) << "an unfinished file is removed";

    auto finished = create(folder.file("finished.gif"));
    std::fputs("whole", finished.stream());
    ASSERT_EQ(failure(finished.commit()), "");
    EXPECT_EQ(names_in(folder), std::vector<std::string>{"finished.gif"});
    EXPECT_EQ(contents(folder.file("finished.gif")), "whole");
}

// A limit on a file's size stands in for a disk that fills: the write fails
// with EFBIG (SIGXFSZ ignored, as the program does), the commit says so with
// that reason, and neither the file nor its temporary is left.
TEST(OutputFile, AFailedWriteFailsTheCommitWithItsReasonAndLeavesNothing)
{
    const tests::ScratchFolder folder("recordings");
    auto file = create(folder.file("full.gif"));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::string more_than_fits(4096, 'x');
    std::fwrite(more_than_fits.data(), 1, more_than_fits.size(), file.stream());
    const std::string message = failure(file.commit());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(message, "writing " + folder.file("full.gif").string() + " failed: " + std::strerror(EFBIG));
    EXPECT_TRUE(names_in(folder).empty());
}

}  // namespace

// In a working folder whose path is longer than a path may be (PATH_MAX,
// 4,096 bytes) an output still works as `echo > t` does there: a new file,
// a file replaced, a symbolic link's target. The folder is made, and taken
// down, a step at a time from the folder above.
TEST(OutputFile, WorksInAWorkingFolderDeeperThanAPathHolds)
{
    const tests::ScratchFolder folder("recordings");
    const int back = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(back, 0);
    const std::string step(200, 'd');
    ASSERT_EQ(chdir(folder.path().c_str()), 0);
    int depth = 0;
    for (; depth * (step.size() + 1) <= PATH_MAX; ++depth)
        ASSERT_TRUE(mkdir(step.c_str(), 0700) == 0 && chdir(step.c_str()) == 0) << "at depth " << depth;
    struct Case {
        const char* name;
        void (*prepare)();
        const char* written;  // the file that gets the content
    };
    const Case cases[] = {
        {"new", [] {}, "new"},
        {"old", [] { std::ofstream("old") << "before"; }, "old"},
        {"link", [] { ASSERT_EQ(symlink("target", "link"), 0); }, "target"},
    };
    for (const Case& c : cases) {
        c.prepare();
        frontends::ErrorOr<frontends::OutputFile> file = frontends::OutputFile::create(c.name);
        ASSERT_FALSE(file.is_error()) << c.name << ": " << file.error().message();
        std::fputs("content", file.value().stream());
        EXPECT_EQ(failure(file.value().commit()), "") << c.name;
        EXPECT_EQ(contents(c.written), "content") << c.name;
    }
    for (const char* name : {"new", "old", "link", "target"}) unlink(name);
    for (; depth > 0; --depth) ASSERT_TRUE(chdir("..") == 0 && rmdir(step.c_str()) == 0);
    EXPECT_EQ(fchdir(back), 0);
    close(back);
}
