// scripts/plot-trace, run as `make plot` runs it: the eyes it finds in a
// small trace, and the picture it draws of them.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/support/host_process.h"
#include "tests/host/support/png_reading.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kScript = PLOT_TRACE_SCRIPT;
const std::string kSourceDir = SOURCE_DIR;

// The PNG's text chunks, keyword to text; empty when it cannot be read.
std::vector<std::pair<std::string, std::string>> pngTexts(const std::string& path)
{
    std::vector<std::pair<std::string, std::string>> texts;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return texts;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        png_textp text = nullptr;
        const int count = png_get_text(png, info, &text, nullptr);
        for (int i = 0; i < count; ++i) {
            texts.emplace_back(text[i].key, text[i].text);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return texts;
}

// Two eye whites and the rest of a frame; a cylinder of another size (not an
// eye); a frame without calls; a frame with one eye; a rewind.
const char* const kTrace = "frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z\n"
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
    EXPECT_EQ(run.out, "frame,time,mode,eyes,x,y,z\n"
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

// The picture says it is this script's; only such a picture is replaced.
TEST_F(PlotTrace, ReplacesOnlyAPlotItMadeItself)
{
    writeTextFile(dir_.file("t.csv"), kTrace);
    ASSERT_EQ(script({"t.csv", "plot.png"}).status, 0);
    const std::vector<std::pair<std::string, std::string>> marked = {{"Software", "modeler-host plot-trace"}};
    EXPECT_EQ(pngTexts(dir_.file("plot.png")), marked) << "a valid text chunk (libpng drops one with a bad CRC)";
    const HostRun again = script({"t.csv", "plot.png"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(pngTexts(dir_.file("plot.png")), marked);

    // A file of the user's, a PNG that says it is another's, and a link to
    // the script's own plot: each left as it was.
    std::string foreignPng = readTextFile(dir_.file("plot.png"));
    foreignPng.replace(foreignPng.find("plot-trace"), 10, "sheet-make");
    writeTextFile(dir_.file("sheet.png"), "the user's picture\n");
    writeTextFile(dir_.file("other.png"), foreignPng);
    ASSERT_EQ(symlink("plot.png", dir_.file("link.png").c_str()), 0);
    for (const char* name : {"sheet.png", "other.png", "link.png"}) {
        SCOPED_TRACE(name);
        const std::string before = readTextFile(dir_.file(name));
        const HostRun refused = script({"t.csv", name});
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, std::string("plot-trace: ") + name +
                                   " exists and is not a plot this script made; it is left alone: give another "
                                   "OUT.png or remove it\n");
        EXPECT_EQ(readTextFile(dir_.file(name)), before);
    }
}

// `make plot TRACE=a.csv` names its picture a-plot.png, not a.png (the name
// a user may give the sheet of the same run).
TEST_F(PlotTrace, MakePlotNamesThePictureAfterTheTraceWithPlot)
{
    HostInvocation call;
    call.args = {GNU_MAKE, "-n", "-s", "-C", kSourceDir, "plot", "TRACE=" + dir_.file("a.csv")};
    call.workdir = dir_.path();
    const HostRun run = runProcess(call);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("scripts/plot-trace " + dir_.file("a.csv") + " " + dir_.file("a-plot.png")),
              std::string::npos)
        << run.out;
}

TEST_F(PlotTrace, RefusesWhatIsNoTraceOrHasNoEyes)
{
    writeTextFile(dir_.file("notes.txt"), "hello\n");
    HostRun run = script({"notes.txt", "plot.png"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "plot-trace: notes.txt is not a modeler-host trace (its first line is not the trace's header)\n");
    writeTextFile(dir_.file("empty.csv"),
                  "frame,time,mode,call,kind,arg1,arg2,arg3,x,y,z\n0,0.000000,editing,,,,,,,,\n");
    run = script({"empty.csv", "plot.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "plot-trace: empty.csv has no eye whites (cylinder 0.05,0.2,0.2) to plot\n");
    EXPECT_FALSE(fileExists(dir_.file("plot.png")));
    run = script({"missing.csv", "plot.png"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "plot-trace: cannot read missing.csv\n");
}

}  // namespace
