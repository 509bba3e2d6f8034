// One numbering of a run's frames, with the real plug-in in real headless
// runs: the frame a session's `seek N` shows, --frames N's picture,
// --frames-dir's frame-000NN.png and the sheet's "#N" cell are one picture,
// at a frame N the clock has not reached N steps by (paused frames come
// first), as in the demo.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/output/contact_sheet.h"
#include "tests/host/support/host_process.h"
#include "tests/host/support/png_reading.h"
#include "tests/host/support/trace_reading.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kSpring = SPRING_PLUGIN;

// Two waypoints placed and saved over six paused frames (0 to 5), then
// frames 6 to 45 played (steps 1 to 40): frame 30 is 25 steps in. The seek
// draws frame 46.
const char kWaypoints[] = "file temp.txt\nset \"start(X)\" -3\nset \"start(Z)\" -1.5\nedit 2\nclick save\n"
                          "set \"start(X)\" 1\nclick save\n";
const std::string kSession = std::string(kWaypoints) + "play 40\nseek 30\n";
constexpr int kSought = 30;
constexpr int kSeekFrame = 46;
constexpr int kWidth = 96, kHeight = 72;

class FrameNumbers : public ::testing::Test {
protected:
    HostRun run(const std::string& session, std::vector<std::string> extra)
    {
        writeTextFile(dir_.file("s.session"), session);
        HostInvocation call;
        call.args = {kHost,       "--headless", "--no-progress",
                     "--modeler", kModeler,     "--session",
                     "s.session", "--size",     std::to_string(kWidth) + "x" + std::to_string(kHeight),
                     "--samples", "1"};
        call.args.insert(call.args.end(), extra.begin(), extra.end());
        call.args.push_back(kSpring);
        call.workdir = dir_.path();
        return runProcess(call);
    }

    Image png(const std::string& name) const
    {
        Image image;
        std::string error;
        EXPECT_TRUE(readPng(dir_.file(name), &image, &error)) << error;
        return image;
    }

    ScopedTempDir dir_{ScopedTempDir::Enter::No};
};

TEST_F(FrameNumbers, SeekFramesSheetAndFramesDirShowOneFrameN)
{
    const HostRun all = run(kSession, {"--frames-dir", "all", "--trace", "all.csv"});
    ASSERT_EQ(all.status, 0) << all.err;
    const auto name = [](int frame) {
        char text[32];
        std::snprintf(text, sizeof text, "all/frame-%05d.png", frame);
        return std::string(text);
    };
    const Image sought = png(name(kSought));
    // Frame 25 is where 30 steps would be counted from the first frame;
    // frame 35 where a seek of 30 steps lands: both must differ from frame 30
    // for the test to see a wrong numbering.
    for (const int other : {kSought - 5, kSought + 5, kSought + 1}) {
        ASSERT_NE(png(name(other)).rgba, sought.rgba) << "frames " << other << " and " << kSought;
    }
    EXPECT_EQ(png(name(kSeekFrame)).rgba, sought.rgba) << "seek " << kSought << " shows frame " << kSought;
    const auto rows = rowsByFrame(readTextFile(dir_.file("all.csv")));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kSeekFrame + 1));
    EXPECT_EQ(rows[kSeekFrame], rows[kSought]) << "the seek's frame drew what frame " << kSought << " drew";

    const HostRun one = run(kSession, {"--frames", std::to_string(kSought), "--screenshot", "one.png", "--sheet",
                                       "sheet.png", "--sheet-count", "1"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(png("one.png").rgba, sought.rgba) << "--frames " << kSought;
    // The sheet's one cell: frame 30's picture, shrunk and labelled #30.
    const Image sheet = png("sheet.png");
    const int shrink = kWidth / (sheet.width - 2 * ContactSheet::kGap);
    ContactSheet expected(1, 1, 1, kWidth, kHeight, shrink, kSought);
    expected.add(kSought, sought, 25.0 / 60);
    EXPECT_EQ(ContactSheet::label(kSought, 25.0 / 60), "#30 t=0.417s");
    EXPECT_EQ(sheet.width, expected.sheet().width);
    EXPECT_EQ(sheet.rgba, expected.sheet().rgba);
}

// The demo's frames as its sheet labels them: "seek 694" after it draws
// what frame 694 drew (the clock was 627 steps in there).
TEST_F(FrameNumbers, ASeekAfterTheDemoDrawsTheDemosFrameOfThatNumber)
{
    const std::string demo = readTextFile(DEMO_SESSION_FILE);
    const HostRun sought = run(demo + "\nseek 694\n", {"--trace", "t.csv"});
    ASSERT_EQ(sought.status, 0) << sought.err;
    const auto rows = rowsByFrame(readTextFile(dir_.file("t.csv")));
    ASSERT_EQ(rows.size(), 765u) << "the demo's 764 frames and the seek's";
    ASSERT_FALSE(rows[694].empty());
    EXPECT_EQ(rows[694].front().substr(0, 10), ",10.450000") << "627 steps";
    EXPECT_EQ(rows[764], rows[694]);
    EXPECT_NE(rows[764], rows[695]);
    EXPECT_NE(rows[764], rows[627]);
}

}  // namespace
