// scripts/plot-trace, run as `make plot` runs it: the eyes it finds in a
// small trace, and the picture it draws of them.

#include <gtest/gtest.h>

#include <string>

#include "tests/host/support/host_process.h"
#include "tests/host/support/png_reading.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kScript = PLOT_TRACE_SCRIPT;

// Two eye whites and the rest of a frame; a cylinder of another size (not an
// eye); a frame without calls; a frame with one eye; a rewind.
const char* const kTrace =
    "frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z\n"
    "0,0.000000,editing,0,box,11.5,1,53,-10,-3,-70\n"
    "0,0.000000,editing,1,cylinder,0.05,0.2,0.2,0.5,-0.9,-19\n"
    "0,0.000000,editing,2,cylinder,0.05,0.2,0.2,-0.5,-0.9,-19\n"
    "0,0.000000,editing,3,cylinder,0.05,0.2,0.3,7,7,7\n"
    "0,0.000000,editing,4,sphere,0.08,,,0.5,-0.9,-19\n"
    "1,0.000000,editing,,,,,,,,\n"
    "2,0.016667,playing,0,cylinder,0.05,0.2,0.2,1.25,-1,-20\n"
    "3,0.033333,playing,0,cylinder,0.05,0.2,0.2,2,-2.5,-21\n"
    "3,0.033333,playing,1,cylinder,0.05,0.2,0.2,3,-3.5,-22\n"
    "4,0.016667,playing,0,cylinder,0.05,0.2,0.2,4,-4,-23\n"
    "4,0.016667,playing,1,cylinder,0.05,0.2,0.2,4,-4,-25\n";

class PlotTrace : public ::testing::Test {
protected:
    HostRun script(const std::vector<std::string>& args)
    {
        HostInvocation call;
        call.args = {kScript};
        call.args.insert(call.args.end(), args.begin(), args.end());
        call.workdir = dir_.path();
        return runProcess(call);
    }
    ScopedTempDir dir_{ScopedTempDir::Enter::No};
};

TEST_F(PlotTrace, FindsEachFramesEyesAndLeavesTheRest)
{
    writeTextFile(dir_.file("t.csv"), kTrace);
    const HostRun run = script({"--table", "t.csv"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "frame,time,mode,eyes,x,y,z\n"
              "0,0.000000,editing,2,0,-0.9,-19\n"
              "2,0.016667,playing,1,1.25,-1,-20\n"
              "3,0.033333,playing,2,2.5,-3,-21.5\n"
              "4,0.016667,playing,2,4,-4,-24\n");
}

TEST_F(PlotTrace, DrawsThePictureAsAPng)
{
    writeTextFile(dir_.file("t.csv"), kTrace);
    const HostRun run = script({"t.csv", "plot.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "wrote plot.png\n");
    Image picture;
    std::string error;
    ASSERT_TRUE(readPng(dir_.file("plot.png"), &picture, &error)) << error;
    EXPECT_EQ(picture.width, 1200);
    EXPECT_EQ(picture.height, 500);
    // The playing path's blue is drawn somewhere.
    int blue = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = picture.pixel(x, y);
            blue += p[0] == 0x1f && p[1] == 0x5f && p[2] == 0xbf;
        }
    }
    EXPECT_GT(blue, 50);
}

TEST_F(PlotTrace, RefusesWhatIsNoTraceOrHasNoEyes)
{
    writeTextFile(dir_.file("notes.txt"), "hello\n");
    HostRun run = script({"notes.txt", "plot.png"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "plot-trace: notes.txt is not a modeler-host trace (its first line is not the trace's header)\n");
    writeTextFile(dir_.file("empty.csv"), "frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z\n0,0.000000,editing,,,,,,,,\n");
    run = script({"empty.csv", "plot.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "plot-trace: empty.csv has no eye whites (cylinder 0.05,0.2,0.2) to plot\n");
    EXPECT_FALSE(fileExists(dir_.file("plot.png")));
    run = script({"missing.csv", "plot.png"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "plot-trace: cannot read missing.csv\n");
}

}  // namespace
