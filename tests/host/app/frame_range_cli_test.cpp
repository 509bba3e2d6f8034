// --frames with the real plug-in: the pictures keep only the session frames
// asked for, numbered and drawn as in the full run, while the whole session
// still runs; a range outside the session is refused before anything loads.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/host/support/gif_reader.h"
#include "tests/host/support/host_process.h"
#include "tests/host/support/png_reading.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the host as a child process in a temporary folder and judges it by its exit status, its
// printed text and the files it leaves there. The first test makes one full demo run as the
// reference, then compares ranged runs in the same folder with it, pixel by pixel and trace by
// trace. The second gives a short session impossible ranges and expects an error and an untouched
// folder. Both build their commands through springRun, and list or decode the results with filesIn
// and png.
const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kSpring = SPRING_PLUGIN;

// Two editing frames and 30 playing ones.
const char kSession[] = "edit 2\nplay 0.5s\n";
// The demo draws 764 frames; these (in its last hop) all differ.
constexpr int kDemoFrames = 764;

// Relative output names in `args` land in `dir`, since it is the child's working directory. The
// sheet's expected size below depends on the 64x48 set here.
HostRun springRun(const ScopedTempDir& dir, const std::vector<std::string>& args)
{
    HostInvocation call;
    call.args = {kHost, "--headless", "--no-progress", "--modeler", kModeler, "--size", "64x48", "--samples", "1"};
    call.args.insert(call.args.end(), args.begin(), args.end());
    call.args.push_back(kSpring);
    call.workdir = dir.path();
    return runProcess(call);
}

// Sorted because readdir promises no order, so callers can compare whole lists. A folder that
// cannot be opened gives an empty list, the same as an empty one.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(d)) {
            if (entry->d_name[0] != '.') {
                names.push_back(entry->d_name);
            }
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A failed read marks the test failed but does not stop it; the caller still gets an image back.
Image png(const std::string& path)
{
    Image image;
    std::string error;
    EXPECT_TRUE(readPng(path, &image, &error)) << error;
    return image;
}

TEST(FrameRangeCli, ThePicturesKeepTheRangeAsTheFullRunDrewItAndTheTraceKeepsAll)
{
    ScopedTempDir dir{ScopedTempDir::Enter::No};
    ASSERT_EQ(mkdir(dir.file("work").c_str(), 0777), 0);
    const std::vector<std::string> demo = {"--demo", "--workdir", "work"};
    // `args` is taken by value, so the demo options go into a copy.
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), demo.begin(), demo.end());
        return springRun(dir, args);
    };
    const HostRun full = run({"--frames-dir", "all", "--trace", "all.csv"});
    ASSERT_EQ(full.status, 0) << full.err;
    ASSERT_EQ(filesIn(dir.file("all")).size(), static_cast<std::size_t>(kDemoFrames));
    // Four neighbouring pairs, 600/601 to 603/604, cover the five frames of the range, so a
    // numbering off by one cannot pass unseen.
    for (int k = 600; k < 604; ++k) {
        ASSERT_NE(png(dir.file("all/frame-00" + std::to_string(k) + ".png")).rgba,
                  png(dir.file("all/frame-00" + std::to_string(k + 1) + ".png")).rgba)
            << "frames " << k << " and " << k + 1 << " must differ for the test to see a wrong frame";
    }

    const HostRun ranged = run({"--frames", "600-604", "--frames-dir", "part", "--trace", "part.csv", "--gif",
                                "part.gif", "--screenshot", "last.png", "--sheet", "sheet.png", "--sheet-count", "12",
                                "--sheet-columns", "5"});
    ASSERT_EQ(ranged.status, 0) << ranged.err;
    // Both ends of the range count: 600 to 604 is five frames. The GIF takes every second one,
    // hence three, and the sheet holds five although twelve were asked for.
    EXPECT_NE(ranged.out.find("wrote part/frame-*.png (5 frames)"), std::string::npos) << ranged.out;
    EXPECT_NE(ranged.out.find("wrote part.gif (3 frames)"), std::string::npos) << ranged.out;
    EXPECT_NE(ranged.out.find("wrote sheet.png (5 frames)"), std::string::npos) << ranged.out;
    EXPECT_EQ(filesIn(dir.file("part")),
              (std::vector<std::string>{"frame-00600.png", "frame-00601.png", "frame-00602.png", "frame-00603.png",
                                        "frame-00604.png"}));
    for (const std::string& name : filesIn(dir.file("part"))) {
        SCOPED_TRACE(name);
        EXPECT_EQ(png(dir.file("part/" + name)).rgba, png(dir.file("all/" + name)).rgba);
    }
    EXPECT_EQ(png(dir.file("last.png")).rgba, png(dir.file("all/frame-00604.png")).rgba)
        << "the screenshot is the range's last frame";
    // One row of five cells, each a frame at half size.
    const Image sheet = png(dir.file("sheet.png"));
    // A gap of 4 comes first and after each cell: 4 + 5 * 36 = 184 wide, and 4 + 24 + 4 = 32 high.
    EXPECT_EQ(sheet.width, 4 + 5 * (32 + 4));
    EXPECT_EQ(sheet.height, 4 + 24 + 4);
    EXPECT_EQ(readTextFile(dir.file("part.csv")), readTextFile(dir.file("all.csv")))
        << "the whole session runs, as in the full run";

    // One frame: the batch renderer's still.
    const HostRun still = run({"--frames", "602", "--screenshot", "602.png"});
    ASSERT_EQ(still.status, 0) << still.err;
    EXPECT_EQ(png(dir.file("602.png")).rgba, png(dir.file("all/frame-00602.png")).rgba);
}

TEST(FrameRangeCli, ARangeOutsideTheSessionIsRefusedBeforeAnythingLoads)
{
    // Two editing frames and 30 played ones make 32, numbered from 0. So 32 is the first number
    // past the end, and 20-40 starts inside but is refused whole, not cut short.
    const struct {
        const char* frames;
        const char* error;
    } cases[] = {
        {"32", "modeler-host: --frames asks for frame 32, but the session draws 32 frames, 0-31\n"},
        {"20-40", "modeler-host: --frames asks for frames 20-40, but the session draws 32 frames, 0-31\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frames);
        ScopedTempDir dir{ScopedTempDir::Enter::No};
        writeTextFile(dir.file("s.session"), kSession);
        const HostRun run = springRun(
            dir, {"--session", "s.session", "--frames", c.frames, "--gif", "a.gif", "--workdir", "work"});
        EXPECT_EQ(run.status, 2);
        // The whole error output is compared, so one extra warning line would fail this too.
        EXPECT_EQ(run.err, c.error);
        EXPECT_EQ(filesIn(dir.path()), std::vector<std::string>{"s.session"}) << "no output, no work folder";
    }
}

}  // namespace
