// modeler-host with the real plug-in, libspring.so.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <sstream>
#include <string>
#include <vector>

#include "host/output/png_file.h"
#include "tests/host/support/host_process.h"

namespace {

const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kSpring = SPRING_PLUGIN;

class RealPlugin : public ::testing::Test {
protected:
    HostRun host(const std::string& sessionText, std::vector<std::string> extra = {})
    {
        writeFile(dir_.file("s.session"), sessionText);
        HostInvocation call;
        call.args = {kHost, "--headless", "--modeler", kModeler, "--session", dir_.file("s.session")};
        call.args.insert(call.args.end(), extra.begin(), extra.end());
        call.args.push_back(kSpring);
        call.workdir = dir_.path();
        return runProcess(call);
    }

    // Rows of the trace, split into fields.
    std::vector<std::vector<std::string>> trace() const
    {
        std::vector<std::vector<std::string>> rows;
        std::istringstream in(readFile(dir_.file("t.csv")));
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            std::vector<std::string> fields;
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, ',');) {
                fields.push_back(cell);
            }
            rows.push_back(fields);
        }
        return rows;
    }

    TempDir dir_;
};

TEST_F(RealPlugin, RegistersItsPanelAndKeepsToTheBoundary)
{
    const HostRun run = host("edit 2\nplay 2\n", {"--list-controls"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "") << "no reserved callback, unknown id or wrong model id";
    EXPECT_EQ(run.out,
              "model \"spring\": 13 sliders, 2 buttons\n"
              "slider 2 \"rotation\" 0..360 step 0.01 initial 0\n"
              "slider 6 \"bottom mass\" 1..5 step 0.01 initial 1\n"
              "slider 7 \"body mass\" 1..5 step 0.01 initial 1\n"
              "slider 8 \"head mass\" 1..5 step 0.01 initial 1\n"
              "slider 15 \"start(X)\" -5..5 step 0.01 initial 0\n"
              "slider 17 \"start(Y)\" -5..5 step 0.01 initial -0.9\n"
              "slider 19 \"start(Z)\" -10..5 step 0.01 initial 0\n"
              "slider 9 \"inertia\" 0..1 step 0.01 initial 0\n"
              "slider 22 \"potential\" 0..3 step 0.01 initial 2\n"
              "slider 23 \"unit force\" 1..3 step 0.01 initial 1\n"
              "slider 24 \"cease\" 0..1 step 0.01 initial 0\n"
              "slider 10 \"unawareness\" 0..1 step 0.01 initial 0\n"
              "slider 25 \"delay\" 0..5 step 0.01 initial 3\n"
              "button 26 \"save\"\n"
              "button 27 \"read file\"\n");
}

TEST_F(RealPlugin, EditingFramesPlaceTheCreatureAtTheSliders)
{
    const HostRun run = host("edit 1\nset \"start(X)\" -3\nset \"start(Z)\" -6\nedit 1\n", {"--trace", "t.csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = trace();
    ASSERT_EQ(rows.size(), 2u);
    // The eyes sit on the shell, within a body radius of the placement.
    const double placements[2][3] = {{0, -0.9, -20}, {-3, -0.9, -26}};
    for (int f = 0; f < 2; ++f) {
        EXPECT_EQ(rows[f][2], "editing");
        EXPECT_EQ(rows[f][3], "2");
        EXPECT_EQ(rows[f][10], "normal");
        for (int eye = 0; eye < 2; ++eye) {
            double squared = 0;
            for (int k = 0; k < 3; ++k) {
                const double d = std::stod(rows[f][4 + eye * 3 + k]) - placements[f][k];
                squared += d * d;
            }
            EXPECT_LT(std::sqrt(squared), 1.1) << "frame " << f << " eye " << eye;
        }
    }
}

TEST_F(RealPlugin, SaveClicksRecordWaypointsInTempTxt)
{
    const HostRun run = host(
        "temp empty\n"
        "set \"start(X)\" 1.5\nclick save\n"
        "press save\nedit 3\nrelease save\n"  // held down for three frames: one waypoint
        "set \"start(X)\" -2\nset \"start(Z)\" -7.5\n"
        "click save\n"  // the release above was never drawn: still held, nothing recorded
        "edit 1\nclick save\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir_.file("temp.txt")),
              "1.500000 -0.900000 -20.000000\n 1.500000 -0.900000 -20.000000\n -2.000000 -0.900000 -27.500000\n ");
}

TEST_F(RealPlugin, ReadFileLoadsWaypointsThatTheRunThenHopsAlong)
{
    const HostRun run = host(
        "temp -3 -0.9 -22\n"
        "temp 0 -0.9 -22\n"
        "edit 1\nclick \"read file\"\nplay 6s\n",
        {"--trace", "t.csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto rows = trace();
    ASSERT_GT(rows.size(), 300u);
    const auto midX = [&](std::size_t f) { return (std::stod(rows[f][4]) + std::stod(rows[f][7])) / 2; };
    const auto midZ = [&](std::size_t f) { return (std::stod(rows[f][6]) + std::stod(rows[f][9])) / 2; };
    EXPECT_EQ(rows[3][2], "playing");
    EXPECT_NEAR(midX(3), -3.0, 1.0) << "the run starts at the first loaded waypoint";
    EXPECT_NEAR(midX(rows.size() - 1), 0.0, 1.0) << "and ends at the second";
    EXPECT_NEAR(midZ(rows.size() - 1), -22.0, 1.0);
}

// The scene's edges: hard with one sample, blended with the default four;
// either way the flat colours (the background, a face of the platform) stay exact.
TEST_F(RealPlugin, AntiAliasesWithFourSamplesUnlessToldOne)
{
    std::vector<std::set<unsigned>> colours;
    std::vector<Image> pictures;
    for (const char* samples : {"1", "4"}) {
        const HostRun run = host("edit 1\n", {"--size", "160x120", "--samples", samples, "--screenshot", "last.png"});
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

}  // namespace
