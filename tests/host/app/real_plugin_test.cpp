// modeler-host with the real plug-in, libspring.so.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/session/session_parser.h"
#include "tests/host/support/host_process.h"
#include "tests/host/support/png_reading.h"
#include "tests/host/support/scene_probe.h"
#include "tests/host/support/trace_reading.h"
#include "tests/support/expected_panel.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kSpring = SPRING_PLUGIN;

class RealPlugin : public ::testing::Test {
protected:
    HostRun host(const std::string& sessionText, std::vector<std::string> extra = {})
    {
        writeTextFile(dir_.file("s.session"), sessionText);
        HostInvocation call;
        call.args = {kHost, "--headless", "--modeler", kModeler, "--session", dir_.file("s.session")};
        call.args.insert(call.args.end(), extra.begin(), extra.end());
        call.args.push_back(kSpring);
        call.workdir = dir_.path();
        return runProcess(call);
    }

    // The eyes of every frame of the trace.
    std::vector<EyeFrame> eyes() const
    {
        std::vector<EyeFrame> frames;
        std::string error;
        EXPECT_TRUE(readEyeTrace(readTextFile(dir_.file("t.csv")), &frames, &error)) << error;
        return frames;
    }

    ScopedTempDir dir_{ScopedTempDir::Enter::No};
};

TEST_F(RealPlugin, RegistersItsPanelAndKeepsToTheBoundary)
{
    const HostRun run = host("edit 2\nplay 2\n", {"--list-controls"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "no reserved callback, unknown id or wrong model id";
    std::string listing = "model \"spring\": 13 sliders, 2 buttons\n";
    char line[160];
    for (const ExpectedSlider& c : kExpectedSliders) {
        std::snprintf(line, sizeof line, "slider %d \"%s\" %g..%g step %g initial %g\n", c.id, c.label, c.minimum,
                      c.maximum, c.step, c.initial);
        listing += line;
    }
    for (const ExpectedButton& c : kExpectedButtons) {
        std::snprintf(line, sizeof line, "button %d \"%s\"\n", c.id, c.label);
        listing += line;
    }
    listing += "boundary version: not declared (accepted)\n";
    EXPECT_EQ(run.out, listing);
}

TEST_F(RealPlugin, EditingFramesPlaceTheCreatureAtTheSliders)
{
    const HostRun run = host("edit 1\nset \"start(X)\" -3\nset \"start(Z)\" -6\nedit 1\n", {"--trace", "t.csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto frames = eyes();
    ASSERT_EQ(frames.size(), 2u);
    // The eyes sit on the shell, within a body radius of the placement.
    const double placements[2][3] = {{0, -0.9, -20}, {-3, -0.9, -26}};
    for (int f = 0; f < 2; ++f) {
        EXPECT_FALSE(frames[f].playing);
        EXPECT_EQ(frames[f].eyes, 2);
        EXPECT_EQ(frames[f].pupils, "normal");
        for (const double* eye : {frames[f].left, frames[f].right}) {
            double squared = 0;
            for (int k = 0; k < 3; ++k) {
                const double d = eye[k] - placements[f][k];
                squared += d * d;
            }
            EXPECT_LT(std::sqrt(squared), 1.1) << "frame " << f << " eye " << (eye == frames[f].left ? 0 : 1);
        }
    }
}

TEST_F(RealPlugin, SaveClicksRecordWaypointsInTempTxt)
{
    const HostRun run = host("file temp.txt\n"
                             "set \"start(X)\" 1.5\nclick save\n"
                             "press save\nedit 3\nrelease save\n"  // held down for three frames: one waypoint
                             "set \"start(X)\" -2\nset \"start(Z)\" -7.5\n"
                             "click save\n"  // the release above was never drawn: still held, nothing recorded
                             "edit 1\nclick save\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readTextFile(dir_.file("temp.txt")),
              "1.500000 -0.900000 -20.000000\n 1.500000 -0.900000 -20.000000\n -2.000000 -0.900000 -27.500000\n ");
}

TEST_F(RealPlugin, ReadFileLoadsWaypointsThatTheRunThenHopsAlong)
{
    const HostRun run = host("file temp.txt \"-3 -0.9 -22\"\n"
                             "file temp.txt \"0 -0.9 -22\"\n"
                             "edit 1\nclick \"read file\"\nplay 6s\n",
                             {"--trace", "t.csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto frames = eyes();
    ASSERT_GT(frames.size(), 300u);
    const auto midX = [&](std::size_t f) { return (frames[f].left[0] + frames[f].right[0]) / 2; };
    const auto midZ = [&](std::size_t f) { return (frames[f].left[2] + frames[f].right[2]) / 2; };
    EXPECT_TRUE(frames[3].playing);
    EXPECT_NEAR(midX(3), -3.0, 1.0) << "the run starts at the first loaded waypoint";
    EXPECT_NEAR(midX(frames.size() - 1), 0.0, 1.0) << "and ends at the second";
    EXPECT_NEAR(midZ(frames.size() - 1), -22.0, 1.0);
}

// Rewound while playing, the clock shows time 0 on the next frame, as on
// the session's first, so the replay draws what the first run drew, frame
// for frame. With no waypoint saved, play leaves the creature where the
// scene's origin puts it, off the platform, and it falls.
TEST_F(RealPlugin, ARunPlayedAfterARewindRepeatsTheFirstRunFrameForFrame)
{
    constexpr int kRun = 90;
    const HostRun run = host("file temp.txt\nplay 90\nrewind\nplay 90\n", {"--trace", "t.csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<TraceRow> rows;
    std::string error;
    ASSERT_TRUE(readTrace(readTextFile(dir_.file("t.csv")), &rows, &error)) << error;
    std::vector<std::vector<const TraceRow*>> frames(2 * kRun);
    for (const TraceRow& row : rows) {
        ASSERT_LT(row.frame, 2 * kRun);
        frames[row.frame].push_back(&row);
    }
    for (int f = 0; f < kRun; ++f) {
        const auto& first = frames[f];
        const auto& replay = frames[f + kRun];
        ASSERT_EQ(first.size(), replay.size()) << "frame " << f;
        EXPECT_NEAR(first[0]->time, f / 60.0, 1e-6) << "the first run starts at time 0, frame " << f;
        for (std::size_t k = 0; k < first.size(); ++k) {
            EXPECT_EQ(replay[k]->time, first[k]->time) << "frame " << f << " call " << k;
            EXPECT_EQ(replay[k]->mode, first[k]->mode);
            EXPECT_EQ(replay[k]->kind, first[k]->kind);
            EXPECT_EQ(replay[k]->args, first[k]->args) << "frame " << f << " call " << k;
            for (int axis = 0; axis < 3; ++axis) {
                EXPECT_EQ(replay[k]->at[axis], first[k]->at[axis]) << "frame " << f << " call " << k;
            }
        }
    }
    const std::vector<EyeFrame> seen = eyes();
    ASSERT_EQ(static_cast<int>(seen.size()), 2 * kRun);
    const auto midX = [&](int f) { return (seen[f].left[0] + seen[f].right[0]) / 2; };
    const auto midY = [&](int f) { return (seen[f].left[1] + seen[f].right[1]) / 2; };
    const auto midZ = [&](int f) { return (seen[f].left[2] + seen[f].right[2]) / 2; };
    EXPECT_NEAR(midX(1), 0.0, 0.05) << "at the scene's origin";
    EXPECT_GT(midZ(1), -17.0) << "in front of the platform's near edge (z -17)";
    EXPECT_LT(midY(kRun - 1), midY(1) - 1.0) << "falling";
}

TEST_F(RealPlugin, TheDemoWithoutAWorkdirRunsInAFolderOfItsOwnAndSaysWhere)
{
    writeTextFile(dir_.file("temp.txt"), "mine\n");
    ASSERT_EQ(mkdir(dir_.file("tmp").c_str(), 0700), 0);
    HostInvocation call;
    call.args = {kHost, "--headless", "--demo", "--size", "64x48", "--modeler", kModeler, kSpring};
    call.workdir = dir_.path();
    call.setEnv = {"TMPDIR=" + dir_.file("tmp")};
    const HostRun run = runProcess(call);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string prefix = "work folder " + dir_.file("tmp") + "/modeler-host-demo-";
    ASSERT_EQ(run.out.rfind(prefix, 0), 0u) << run.out;
    const std::string folder = run.out.substr(12, run.out.find('\n') - 12);
    EXPECT_EQ(readTextFile(folder + "/temp.txt"), "-4.500000 -0.900000 -28.000000\n -3.000000 -0.900000 -21.500000\n "
                                                  "0.500000 -0.900000 -21.500000\n 4.500000 -0.900000 -21.500000\n ");
    EXPECT_EQ(readTextFile(dir_.file("temp.txt")), "mine\n") << "the current folder is left alone";
}

// The scene's edges: hard with one sample, blended with the default four;
// either way the flat colours (the background, a face of the platform) stay exact.
TEST_F(RealPlugin, AntiAliasesWithFourSamplesUnlessToldOne)
{
    std::vector<std::set<unsigned>> colours;
    std::vector<Image> pictures;
    for (const char* samples : {"1", "4"}) {
        // In the demo's view, where the pixels below lie on flat colours.
        const HostRun run = host(std::string(kDemoViewLine) + "edit 1\n",
                                 {"--size", "160x120", "--samples", samples, "--screenshot", "last.png"});
        ASSERT_EQ(run.status, 0) << run.err;
        Image picture;
        std::string error;
        ASSERT_TRUE(readPng(dir_.file("last.png"), &picture, &error)) << error;
        std::set<unsigned> seen;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const std::uint8_t* p = picture.pixel(x, y);
                seen.insert(unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]);
            }
        }
        colours.push_back(seen);
        pictures.push_back(picture);
    }
    EXPECT_GT(colours[1].size(), colours[0].size() + 20) << "four samples blend the edges";
    const std::pair<int, int> flat[] = {{2, 2}, {60, 80}, {80, 94}};  // background, top, front
    for (const auto& [x, y] : flat) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(pictures[0].pixel(x, y)[c], pictures[1].pixel(x, y)[c]) << "at " << x << "," << y;
        }
    }
}

// The view from the platform's right, above it, looking at a point near the
// creature: given as an option, and by a session's camera line between two
// frames. The platform's top lands where that camera puts it, and both ways
// give the same picture.
TEST_F(RealPlugin, TheCameraOptionAndTheCameraCommandMoveTheView)
{
    const Camera fromTheRight(90, 30, 40, {-2, -2, -30});
    const HostRun moved = host(std::string(kDemoViewLine) + "edit 1\ncamera 90 30 40 -2 -2 -30\nedit 1\n",
                               {"--frames-dir", "frames"});
    ASSERT_EQ(moved.status, 0) << moved.err;
    const HostRun given = host("edit 1\n", {"--camera=90,30,40,-2,-2,-30", "--screenshot", "given.png"});
    ASSERT_EQ(given.status, 0) << given.err;
    Image before, after, withOption;
    std::string error;
    ASSERT_TRUE(readPng(dir_.file("frames/frame-00000.png"), &before, &error)) << error;
    ASSERT_TRUE(readPng(dir_.file("frames/frame-00001.png"), &after, &error)) << error;
    ASSERT_TRUE(readPng(dir_.file("given.png"), &withOption, &error)) << error;
    EXPECT_EQ(withOption.rgba, after.rgba) << "--camera and the camera line show the same view";

    // The platform's top (y = -2 over x -10..1.5, z -70..-17), near and far.
    int movedApart = 0;
    for (const std::array<double, 3>& top :
         {std::array<double, 3>{-1, -2, -24}, std::array<double, 3>{-8, -2, -32}, std::array<double, 3>{-4, -2, -40}}) {
        const PicturePoint was = projectToPicture(demoView(), 640, 480, top);
        const PicturePoint now = projectToPicture(fromTheRight, 640, 480, top);
        ASSERT_TRUE(was.inView && now.inView);
        EXPECT_EQ(countAround(before, was.x, was.y, 3, isPlatformColour), 49)
            << "the demo's view at " << was.x << "," << was.y;
        EXPECT_EQ(countAround(after, now.x, now.y, 3, isPlatformColour), 49)
            << "moved view at " << now.x << "," << now.y;
        movedApart += std::abs(was.x - now.x) + std::abs(was.y - now.y) > 40;
    }
    EXPECT_EQ(movedApart, 3) << "the probes must tell the two views apart";
}

// Without a view of its own the run frames the scene the plug-in draws: its
// first frame shows the whole platform (x -10..1.5, y -3..-2, z -70..-17)
// and the creature on it, in a view within the camera's limits. The
// recording holds the view the run started from.
TEST_F(RealPlugin, TheFirstFrameIsFramedWithoutAViewOfItsOwn)
{
    const HostRun run = host("edit 1\n", {"--record", "r.session", "--trace", "t.csv", "--screenshot", "first.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    Session recorded;
    std::string error;
    ASSERT_TRUE(parseSession(readTextFile(dir_.file("r.session")), "r.session", &recorded, &error)) << error;
    ASSERT_FALSE(recorded.commands.empty());
    ASSERT_EQ(recorded.commands[0].kind, CommandKind::Camera);
    ASSERT_EQ(recorded.commands[0].camera.form, CameraChoice::Form::Whole);
    const Camera fitted = recorded.commands[0].camera.view;
    EXPECT_EQ(Camera::viewProblem(fitted.yawDegrees, fitted.pitchDegrees, fitted.distance, fitted.target), "");
    EXPECT_GT(fitted.eye()[2], -17) << "from in front of the platform";
    EXPECT_GT(fitted.eye()[1], -2) << "above it";

    for (int corner = 0; corner < 8; ++corner) {
        const std::array<double, 3> at{corner & 1 ? 1.5 : -10.0, corner & 2 ? -2.0 : -3.0, corner & 4 ? -17.0 : -70.0};
        EXPECT_TRUE(projectToPicture(fitted, 640, 480, at).inView)
            << "platform corner " << at[0] << "," << at[1] << "," << at[2];
    }
    Image first;
    ASSERT_TRUE(readPng(dir_.file("first.png"), &first, &error)) << error;
    const PicturePoint top = projectToPicture(fitted, 640, 480, {-4.25, -2, -43.5});
    EXPECT_EQ(countAround(first, top.x, top.y, 3, isPlatformColour), 49)
        << "the platform's top at " << top.x << "," << top.y;
    const auto frames = eyes();
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].eyes, 2);
    for (const double* eye : {frames[0].left, frames[0].right}) {
        const PicturePoint point = projectToPicture(fitted, 640, 480, {eye[0], eye[1], eye[2]});
        ASSERT_TRUE(point.inView);
        EXPECT_GT(countAround(first, point.x, point.y, 2, isCreatureColour), 12)
            << "no creature at " << point.x << "," << point.y;
    }
}

// A seek draws the frame a run played from a rewind draws there, the plug-in's
// state and all (the hops, the eyes), and the clock plays or pauses after it
// as before; skipping the frames leaves nothing of them in the picture; the
// recording replays the seeks.
TEST_F(RealPlugin, ASeekDrawsTheFrameAStraightRunDrawsThere)
{
    const std::string waypoints = "file temp.txt\nset \"start(X)\" -3\nset \"start(Z)\" -1.5\nedit 2\nclick save\n"
                                  "set \"start(X)\" 1\nclick save\n";
    const HostRun sought = host(waypoints + "play 40\nseek 75\nplay 5\npause\nseek 17\nedit 1\n",
                                {"--trace", "seek.csv", "--screenshot", "seek.png", "--record", "r.session"});
    ASSERT_EQ(sought.status, 0) << sought.err;
    EXPECT_NE(sought.out.find("wrote seek.csv (54 frames)"), std::string::npos) << sought.out;
    const HostRun straight = host(waypoints + "play 40\nrewind\nplay 71\nplay 5\nrewind\nplay 13\npause\nedit 1\n",
                                  {"--trace", "straight.csv", "--screenshot", "straight.png"});
    ASSERT_EQ(straight.status, 0) << straight.err;
    const auto seekFrames = rowsByFrame(readTextFile(dir_.file("seek.csv")));
    const auto straightFrames = rowsByFrame(readTextFile(dir_.file("straight.csv")));
    ASSERT_EQ(seekFrames.size(), 54u);
    ASSERT_EQ(straightFrames.size(), 136u);
    // Frames 0..45 alike (0..5 paused, 6..45 steps 1..40); the seek to frame
    // 75, not drawn yet, is where playing on from frame 45 gets (70 steps),
    // the straight run's 46 + 70, and its five played frames follow it; then
    // the paused seek to frame 17 (12 steps) and the paused frame after it.
    std::vector<std::pair<int, int>> same;
    for (int f = 0; f < 46; ++f) {
        same.push_back({f, f});
    }
    for (int f = 0; f < 6; ++f) {
        same.push_back({46 + f, 116 + f});
    }
    same.push_back({52, 134});
    same.push_back({53, 135});
    for (const auto& pair : same) {
        ASSERT_FALSE(seekFrames[pair.first].empty());
        EXPECT_EQ(seekFrames[pair.first], straightFrames[pair.second])
            << "seek run's frame " << pair.first << " against the straight run's " << pair.second;
    }
    EXPECT_NE(seekFrames[46], straightFrames[46]) << "the seek moved the creature on";
    EXPECT_EQ(seekFrames[53][0].substr(0, 18), ",0.200000,editing,") << "paused again after the seek";

    Image seekShot, straightShot;
    std::string error;
    ASSERT_TRUE(readPng(dir_.file("seek.png"), &seekShot, &error)) << error;
    ASSERT_TRUE(readPng(dir_.file("straight.png"), &straightShot, &error)) << error;
    EXPECT_EQ(seekShot.rgba, straightShot.rgba);

    const std::string recording = readTextFile(dir_.file("r.session"));
    EXPECT_NE(recording.find("\nseek 75\nplay 5\nseek 17\nedit 1\n"), std::string::npos) << recording;
    HostInvocation replay;
    replay.args = {kHost,       "--headless", "--modeler",  kModeler, "--session",
                   "r.session", "--trace",    "replay.csv", kSpring};
    replay.workdir = dir_.path();
    const HostRun replayed = runProcess(replay);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(readTextFile(dir_.file("replay.csv")), readTextFile(dir_.file("seek.csv"))) << recording;
}

// A run recorded with --record and the recording replayed: the same frames,
// drawing call for drawing call and pixel for pixel (the camera line moves
// only the pictures). The recording carries the run's own --camera.
TEST_F(RealPlugin, ARecordedRunReplaysFrameForFrame)
{
    const std::string session = "file temp.txt\nset \"start(X)\" 2\nedit 3\nclick save\nset \"start(X)\" -2\n"
                                "click save\nplay 30\ncamera 40 25 30\nplay 10\nrewind\nplay 5\npause\nedit 2\n";
    const HostRun recorded = host(
        session, {"--camera", "-10,12,35", "--record", "r.session", "--trace", "t1.csv", "--screenshot", "1.png"});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    EXPECT_NE(recorded.out.find("wrote r.session (54 frames)"), std::string::npos) << recorded.out;
    HostInvocation replay;
    replay.args = {kHost,     "--headless", "--modeler",    kModeler, "--session", "r.session",
                   "--trace", "t2.csv",     "--screenshot", "2.png",  kSpring};
    replay.workdir = dir_.path();
    const HostRun replayed = runProcess(replay);
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const std::string trace = readTextFile(dir_.file("t1.csv"));
    EXPECT_GT(trace.size(), 10000u);
    EXPECT_EQ(readTextFile(dir_.file("t2.csv")), trace) << readTextFile(dir_.file("r.session"));
    Image first, second;
    std::string error;
    ASSERT_TRUE(readPng(dir_.file("1.png"), &first, &error)) << error;
    ASSERT_TRUE(readPng(dir_.file("2.png"), &second, &error)) << error;
    EXPECT_EQ(first.rgba, second.rgba) << "the replay ends in the same view";
}

TEST_F(RealPlugin, ARecordingItCannotCreateOrThatIsTheSessionStopsTheRunBeforeAnyFrame)
{
    // Checked with the other outputs, before anything is loaded or written.
    const HostRun run = host("edit 2\n", {"--record", "no/such/dir/r.session", "--trace", "t.csv"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--record no/such/dir/r.session: no folder no/such/dir to write it in"), std::string::npos)
        << run.err;
    EXPECT_FALSE(fileExists(dir_.file("t.csv"))) << "nothing written";
    // Nor may it record over the session it runs.
    const HostRun over = host("edit 2\n", {"--record", dir_.file("s.session")});
    EXPECT_EQ(over.status, 2);
    EXPECT_NE(over.err.find(": that is the session; the run would overwrite it"), std::string::npos) << over.err;
    EXPECT_EQ(readTextFile(dir_.file("s.session")), "edit 2\n");
}

}  // namespace
