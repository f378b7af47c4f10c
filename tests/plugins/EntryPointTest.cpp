// The 25 entry points as the host answers them, over both containers, drawing into a
// capturing sink: block checks, results, the calls the program never makes, damaged files.
#include "DecoderBlocks.h"
#include "PluginHost.h"
#include "HostDriver.h"
#include "PluginTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <unistd.h>

using namespace plugintest;
using vimbra::engine::PluginHost;

namespace {

// Sends control blocks to a host running over a sample recording and judges each call by its
// result code, the time and state read back, and the frame number decoded from the pixels the sink
// took. Each test runs once per sample. The sink is shared with asynchronous redraws, so a test
// that expects a new picture notes the draw count, makes the call, then waits with waitDraw()
// before it looks at the screen.
class EntryPointTest : public ::testing::TestWithParam<Sample>, protected HostDriver {
protected:
    EntryPointTest()
        : HostDriver([this](const std::string& path, int& error) {
              // The sample is looked up when a file is opened, so damaged or renamed copies are
              // opened under the same sample as the intact recording.
              return openSource(GetParam(), path, error);
          }) {}
    double meanLuma() {
        std::lock_guard lock(screen->mutex);
        double sum = 0;
        for (size_t i = 0; i + 3 < screen->pixels.size(); i += 4)
            sum += screen->pixels[i + 1];
        return sum / double(screen->pixels.size() / 4);
    }
    // Redraws are asynchronous; a synchronous call behind them waits for them all.
    void barrier() {
        // This is a real Pause, so a file that is playing does not go on playing after a barrier.
        PauseBlock pause{tag, {1, {}}};
        host.Pause(&pause);
    }
    // Pass the draw count taken before the call under test: with 3 passed in, a fourth draw
    // satisfies the wait. A count taken after the call might already include the redraw, and the
    // wait would then run out and return false.
    bool waitDraw(int after) {
        barrier();
        return screen->waitFor([after](Screen& s) { return s.draws > after; }, 5000);
    }
};

TEST_P(EntryPointTest, EveryEntryPointRefusesANullBlockAndBearsNoOpenFile) {
// The list macro applies this to each entry point in turn, and #name puts the failing one's name
// in the message.
#define NULL_BLOCK(name) EXPECT_EQ(host.name(nullptr), DECODER_ERR_PARAM) << #name;
    DECODER_ENTRY_POINTS(NULL_BLOCK)
#undef NULL_BLOCK
    // With nothing open: queries read 0, transport calls say so, nothing breaks. A block
    // of the largest size serves every entry point.
    alignas(8) uint8_t block[sizeof(CaptureBitmapBlock)] = {};
    // These bytes reach CaptureBitmap too, and the exists() check below shows that no picture was
    // written under this name.
    std::strcpy(reinterpret_cast<char*>(block), "/tmp/vimbra-never-written.bmp");
// Results are ignored, since surviving the call is the point here. FileOpen is skipped and gets a
// zeroed block of its own below.
#define NO_FILE(name)                                                                              \
    if (std::strcmp(#name, "FileOpen") != 0)                                                       \
        host.name(block);
    DECODER_ENTRY_POINTS(NO_FILE)
#undef NO_FILE
    FileOpenBlock noPath{};
    EXPECT_EQ(host.FileOpen(&noPath), DECODER_ERR_PARAM);
    EXPECT_FALSE(std::filesystem::exists("/tmp/vimbra-never-written.bmp"));
    EXPECT_EQ(host.Play(&tag), DECODER_ERR_NOT_OPEN);
    EXPECT_EQ(host.StepBack(&tag), DECODER_ERR_NOT_OPEN);
    EXPECT_EQ(timeMs(), 0);
    EXPECT_EQ(host.DLL_GetFileLengthSec(&tag), 0);
    EXPECT_EQ(host.CheckState(&tag), DECODER_STATE_CLOSED);
    EXPECT_EQ(host.FileClose(&tag), DECODER_OK);
    EXPECT_EQ(host.FileClose(&tag), DECODER_OK);
}

TEST_P(EntryPointTest, OpenFailuresGiveTheirCodesAndLeaveNothingOpen) {
    TempDir dir;
    writeFile(dir.file("text.mpg"), std::vector<uint8_t>(4000, 'x'));
    // A copy of a good recording, so the permissions alone can make its open fail.
    writeFile(dir.file("locked.mpg"), readFile(GetParam().path));
    std::filesystem::permissions(dir.file("locked.mpg"), std::filesystem::perms::none);
    std::filesystem::create_directory(dir.file("folder.mpg"));

    // A good file has to be open first, or the closed state after the missing one would prove
    // nothing.
    ASSERT_EQ(open(GetParam().path), DECODER_OK);
    EXPECT_EQ(open(dir.file("missing.mpg")), DECODER_ERR_NO_FILE);
    EXPECT_EQ(host.CheckState(&tag), DECODER_STATE_CLOSED) << "a failed open closes the old file";
    EXPECT_EQ(open(dir.file("folder.mpg")), DECODER_ERR_UNREADABLE);
    if (getuid() != 0) { // root reads any file
        EXPECT_EQ(open(dir.file("locked.mpg")), DECODER_ERR_UNREADABLE);
    }
    EXPECT_EQ(open(dir.file("text.mpg")), DECODER_ERR_FORMAT);
    EXPECT_EQ(host.CheckState(&tag), DECODER_STATE_CLOSED);
    EXPECT_EQ(timeMs(), 0);
}

TEST_P(EntryPointTest, TransportThroughTheBlocks) {
    ASSERT_EQ(open(GetParam().path), DECODER_OK);
    EXPECT_EQ(screen->frame(), 0);
    EXPECT_EQ(host.DLL_GetFileLengthSec(&tag), 10);
    EXPECT_EQ(host.CheckState(&tag), DECODER_STATE_STOPPED);

    PlayBlock play{1.0f, nullptr, tag};
    EXPECT_EQ(host.Play(&play), DECODER_OK);
    EXPECT_EQ(host.CheckState(&tag), DECODER_STATE_PLAYING);
    PauseBlock pause{tag, {1, {}}};
    EXPECT_EQ(host.Pause(&pause), DECODER_OK);
    EXPECT_EQ(host.CheckState(&tag), DECODER_STATE_PAUSED);

    // Pictures last 40 ms, so 2010 ms falls within picture 50, which starts at 2000. One step
    // forward shows 51, and two back show 49, at 1960 ms.
    EXPECT_EQ(seekMs(2010), DECODER_OK);
    EXPECT_EQ(timeMs(), 2000);
    EXPECT_EQ(host.StepForward(&tag), DECODER_OK);
    EXPECT_EQ(screen->frame(), 51);
    EXPECT_EQ(host.StepBack(&tag), DECODER_OK);
    EXPECT_EQ(host.StepBack(&tag), DECODER_OK);
    EXPECT_EQ(screen->frame(), 49);
    EXPECT_EQ(timeMs(), 49 * 40);

    // Half of 10 s at 40 ms a picture is picture 125 of 250.
    FilePositionBlock pos{tag, 0.5f};
    EXPECT_EQ(host.DLL_SetFilePosition(&pos), DECODER_OK);
    EXPECT_EQ(screen->frame(), 125);
    // An impossible value first, so the check passes only if the call writes the field.
    pos.fPosition = -1;
    EXPECT_EQ(host.DLL_GetFilePosition(&pos), DECODER_OK);
    EXPECT_NEAR(pos.fPosition, 0.5f, 0.01f);
    // NaN compares false with everything, so a plain test for below 0 or above 1 would let it
    // through.
    pos.fPosition = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(host.DLL_SetFilePosition(&pos), DECODER_ERR_PARAM);

    TempDir dir;
    CaptureBitmapBlock cap{};
    std::snprintf(cap.szPath, sizeof cap.szPath, "%s", dir.file("frame.bmp").c_str());
    EXPECT_EQ(host.CaptureBitmap(&cap), DECODER_OK);
    framecode::Bitmap bmp;
    ASSERT_TRUE(framecode::loadBmp(dir.file("frame.bmp"), bmp));
    // The captured file carries the frame code too, which ties it to the picture on screen.
    EXPECT_EQ(framecode::read(bmp.image()), 125);
    EXPECT_EQ(bmp.width, GetParam().width);
    std::memset(cap.szPath, 'a', sizeof cap.szPath); // no terminator
    EXPECT_EQ(host.CaptureBitmap(&cap), DECODER_ERR_PARAM);

    EXPECT_EQ(host.Stop(&tag), DECODER_OK);
    EXPECT_EQ(screen->frame(), 0);
    EXPECT_EQ(host.CheckState(&tag), DECODER_STATE_STOPPED);
    EXPECT_EQ(host.FileClose(&tag), DECODER_OK);
    EXPECT_EQ(host.CheckState(&tag), DECODER_STATE_CLOSED);
}

TEST_P(EntryPointTest, ViewRefreshAdjustAndZoom) {
    ASSERT_EQ(open(GetParam().path), DECODER_OK);
    // StopView: decoding goes on, nothing is drawn; StartView draws again.
    barrier();
    EXPECT_EQ(host.StopView(&tag), DECODER_OK);
    // The barrier above has let the redraw from opening finish. A late one would raise the count
    // and look like drawing while the view is stopped.
    int draws = screen->drawCount();
    host.StepForward(&tag);
    EXPECT_EQ(timeMs(), 40);
    EXPECT_EQ(screen->drawCount(), draws);
    EXPECT_EQ(host.StartView(&tag), DECODER_OK);
    ASSERT_TRUE(waitDraw(draws));
    EXPECT_EQ(screen->frame(), 1);

    draws = screen->drawCount();
    EXPECT_EQ(host.Refresh(&tag), DECODER_OK);
    ASSERT_TRUE(waitDraw(draws));
    RECT rcMain{0, 0, 800, 600};
    RefreshRecBlock rr{nullptr, &rcMain, tag};
    draws = screen->drawCount();
    EXPECT_EQ(host.DLL_Refresh_Rec(&rr), DECODER_OK);
    ASSERT_TRUE(waitDraw(draws));

    double plain = meanLuma();
    VideoParaBlock vp{tag, 60, 0, 0, 0};
    draws = screen->drawCount();
    EXPECT_EQ(host.DLL_SetVideoPara(&vp), DECODER_OK);
    ASSERT_TRUE(waitDraw(draws));
    EXPECT_GT(meanLuma(), plain + 20);
    VideoParaBlock got{};
    EXPECT_EQ(host.DLL_GetVideoPara(&got), DECODER_OK);
    EXPECT_EQ(got.iBrightness, 60);
    vp.iHue = 10;
    EXPECT_EQ(host.DLL_SetVideoPara(&vp), DECODER_ERR_NOT_SUPPORTED);
    vp = VideoParaBlock{tag, 101, 0, 0, 0};
    EXPECT_EQ(host.DLL_SetVideoPara(&vp), DECODER_ERR_PARAM);
    // Back to neutral, with a barrier so that this redraw is not taken for the zoom's in the count
    // below.
    vp = VideoParaBlock{tag, 0, 0, 0, 0};
    host.DLL_SetVideoPara(&vp);
    barrier();

    // Zooming into the top-left quarter hides the frame code along the bottom; an empty
    // rectangle shows the whole picture again.
    ZoomBlock zoom{tag, RECT{0, 0, GetParam().width / 2, GetParam().height / 2}};
    draws = screen->drawCount();
    EXPECT_EQ(host.DLL_Zoom(&zoom), DECODER_OK);
    ASSERT_TRUE(waitDraw(draws));
    // -1 means that no frame code could be read.
    EXPECT_EQ(screen->frame(), -1);
    // One pixel wider than the picture, the smallest overrun.
    zoom.rcSource = RECT{0, 0, GetParam().width + 1, 10};
    EXPECT_EQ(host.DLL_Zoom(&zoom), DECODER_ERR_PARAM);
    zoom.rcSource = RECT{};
    draws = screen->drawCount();
    EXPECT_EQ(host.DLL_Zoom(&zoom), DECODER_OK);
    ASSERT_TRUE(waitDraw(draws));
    EXPECT_EQ(screen->frame(), 1);

    EXPECT_EQ(host.Cleanup(&tag), DECODER_OK);
    EXPECT_EQ(host.CheckState(&tag), DECODER_STATE_CLOSED);
}

TEST_P(EntryPointTest, ASecondOpenReplacesTheFirst) {
    ASSERT_EQ(open(GetParam().path), DECODER_OK);
    // Moves off the start, so that time 0 afterwards can only come from the second open.
    seekMs(4000);
    ASSERT_EQ(open(GetParam().path), DECODER_OK);
    EXPECT_EQ(timeMs(), 0);
    EXPECT_EQ(screen->frame(), 0);
}

// Damaged recordings: cut at many offsets, or with bytes flipped. Each must open or fail
// with a code, and then survive the whole transport without crashing or hanging.
TEST_P(EntryPointTest, DamagedRecordingsNeverCrashOrHang) {
    const std::vector<uint8_t> whole = readFile(GetParam().path);
    // Keeps the fixed cuts, the cut 3000 bytes before the end and the wrecked offsets, which reach
    // 40019, inside the file.
    ASSERT_GT(whole.size(), 100000u);
    TempDir dir;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> cases;
    for (size_t cut :
         {size_t(0), size_t(3), size_t(16), size_t(100), size_t(1000), size_t(5000), size_t(30000),
          whole.size() / 5, whole.size() / 2, whole.size() - 3000, whole.size() - 1})
        cases.emplace_back("cut " + std::to_string(cut),
                           std::vector<uint8_t>(whole.begin(), whole.begin() + long(cut)));
    // A fixed seed gives the same damage on each run, so a failing case can be repeated. The
    // generator relies on unsigned wraparound.
    uint32_t seed = 12345;
    auto rnd = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 6; ++round) {
        std::vector<uint8_t> bytes = whole;
        // Rounds 0 to 2 flip 20 bits and rounds 3 to 5 flip 400. Odd rounds add the overwritten
        // bytes, so light and heavy flipping are both tried with and without them.
        int flips = round < 3 ? 20 : 400;
        for (int i = 0; i < flips; ++i)
            bytes[rnd() % bytes.size()] ^= uint8_t(1u << (rnd() % 8));
        // Some rounds also wreck a run of bytes in the first part (headers, first GOP).
        if (round % 2)
            for (size_t i = 0; i < 2000; ++i)
                bytes[(rnd() % 40000) + 20] = uint8_t(rnd());
        cases.emplace_back("flipped " + std::to_string(round), std::move(bytes));
    }

    for (auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        std::string path = dir.file(std::string("damaged.") + GetParam().name);
        writeFile(path, bytes);
        int32_t r = open(path);
        if (r != DECODER_OK) {
            // The file exists and is readable, so only codes that blame its content are accepted.
            EXPECT_TRUE(r == DECODER_ERR_FORMAT || r == DECODER_ERR_NO_VIDEO ||
                        r == DECODER_ERR_NO_DECODER)
                << r;
            EXPECT_EQ(host.CheckState(&tag), DECODER_STATE_CLOSED);
            continue;
        }
        PlayBlock play{1.0f, nullptr, tag};
        host.Play(&play);
        host.Speedup(&tag);
        host.Speedup(&tag);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The seeks jump both ways, and 20000 lies beyond even the intact recording's 10 s.
        for (int32_t t : {9000, 100, 5000, 20000, 2500})
            seekMs(t);
        host.StepBack(&tag);
        host.StepForward(&tag);
        host.DLL_GetPlayedFileTime(&tag);
        host.DLL_GetFileLengthSec(&tag);
        host.Stop(&tag);
        // Closed before the next round writes its bytes to the same path.
        host.FileClose(&tag);
    }

    // A recording cut in half plays up to the cut: the last picture is near the middle.
    std::string half = dir.file(std::string("half.") + GetParam().name);
    writeFile(half, std::vector<uint8_t>(whole.begin(), whole.begin() + long(whole.size() / 2)));
    ASSERT_EQ(open(half), DECODER_OK);
    // A target past the end, to land on the last picture that can be shown.
    seekMs(20000);
    int64_t last = screen->frame();
    // Half the bytes need not hold half the pictures, hence the wide band: with 250 pictures, the
    // last must be between 88 and 161.
    EXPECT_GT(last, GetParam().frames * 35 / 100);
    EXPECT_LT(last, GetParam().frames * 65 / 100);
    // The cut picture itself may be shown concealed from the one before it.
    EXPECT_NEAR(timeMs(), last * 40, 200);
}

// The sample's name becomes the suffix of each test's name, so a failure shows which container it
// came from.
INSTANTIATE_TEST_SUITE_P(Formats, EntryPointTest, ::testing::Values(mpgSample(), zlkSample()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
