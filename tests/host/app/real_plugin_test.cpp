// modeler-host with the real plug-in, libspring.so.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/host/support/host_process.h"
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
    const HostRun run = host(
        "file temp.txt\n"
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
    const HostRun run = host(
        "file temp.txt \"-3 -0.9 -22\"\n"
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
    EXPECT_EQ(readTextFile(folder + "/temp.txt"),
              "-4.500000 -0.900000 -28.000000\n -3.000000 -0.900000 -21.500000\n "
              "0.500000 -0.900000 -21.500000\n 4.500000 -0.900000 -21.500000\n ");
    EXPECT_EQ(readTextFile(dir_.file("temp.txt")), "mine\n") << "the current folder is left alone";
}

}  // namespace
