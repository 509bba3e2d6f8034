// The figures the manual states that depend on no machine, held to what the
// demo makes: its frame counts, the GIF's fidelity to its frames at the
// default and at one sample, the README picture's size and the videos'
// sizes. They come from the demo's shared runs (golden_demo_run.h), so a change that moves one
// (a new shot, a caption, another encoder setting) fails this test until the
// manual states the new figure; times, which depend on the machine, are not
// held.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/host/app/golden_demo_run.h"
#include "tests/host/support/host_process.h"
#include "tests/host/support/trace_reading.h"

namespace {

// The manual with each run of blanks and line ends read as one blank.
std::string flowed(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\n';
        if (!blank || (!out.empty() && out.back() != ' ')) {
            out += blank ? ' ' : c;
        }
    }
    return out;
}

// "1 328 079": a count as the manual writes it, thousands apart.
std::string grouped(long long value)
{
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<std::size_t>(at), " ");
    }
    return digits;
}

long long fileSize(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

// What gif_fidelity says of a GIF against its frames, as the manual's row
// writes it: "| 376 / 490; 256 / 507 | 7 | 99.84 % | 1 328 079 bytes".
std::string fidelityCells(const SharedRun& dir, const std::string& gif)
{
    HostInvocation call;
    call.args = {GIF_FIDELITY_EXECUTABLE, gif, "frames", "2"};
    call.workdir = dir.workdir();
    // It reads the demo's 764 frames twice over: minutes under a sanitizer.
    call.timeoutSeconds = 600;
    const HostRun run = runProcess(call);
    EXPECT_EQ(run.status, 0) << run.err;
    int gifMedian = 0, pngMedian = 0, gifFirst = 0, pngFirst = 0, medianWorst = 0, worst = 0;
    double exact = 0;
    for (const std::string& line : lines(run.out)) {
        std::sscanf(line.c_str(), "median colours per frame: GIF %d, PNG %d", &gifMedian, &pngMedian);
        std::sscanf(line.c_str(), "frame 0: %d colours in the GIF, %d in the PNG", &gifFirst, &pngFirst);
        std::sscanf(line.c_str(), "largest channel error: median over frames %d, worst %d", &medianWorst, &worst);
        std::sscanf(line.c_str(), "pixels shown in exactly their colour: %lf", &exact);
    }
    char percent[16];
    std::snprintf(percent, sizeof percent, "%.2f", exact);
    return "| " + std::to_string(gifMedian) + " / " + std::to_string(pngMedian) + "; " + std::to_string(gifFirst) +
           " / " + std::to_string(pngFirst) + " | " + std::to_string(worst) + " | " + percent + " % | " +
           grouped(fileSize(dir.file(gif))) + " bytes";
}

// The KB (1000 bytes) the manual states after `before`, or -1.
long long statedKilobytes(const std::string& manual, const std::string& before)
{
    const std::size_t at = manual.find(before);
    long long kb = -1;
    if (at == std::string::npos || std::sscanf(manual.c_str() + at + before.size(), "%lld KB", &kb) != 1) {
        return -1;
    }
    return kb;
}

TEST(DocFigures, TheManualStatesTheDemosOwnFigures)
{
    const std::string manual = flowed(readTextFile(HOST_DOC));

    // The frame counts, from the trace and the outputs' own lines.
    const SharedRun full(kGoldenDemoRun);
    const HostRun& run = full.run();
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<EyeFrame> frames;
    std::string error;
    ASSERT_TRUE(readEyeTrace(readTextFile(full.file("t.csv")), &frames, &error)) << error;
    long long editing = 0;
    for (const EyeFrame& frame : frames) {
        editing += frame.playing ? 0 : 1;
    }
    const long long drawn = static_cast<long long>(frames.size());
    const auto wrote = [&run](const std::string& name) {
        long long count = -1;
        for (const std::string& line : lines(run.out)) {
            std::sscanf(line.c_str(), ("wrote " + name + " (%lld frames)").c_str(), &count);
        }
        return count;
    };
    char playTime[32];
    std::snprintf(playTime, sizeof playTime, "%g s", frames.back().time);
    for (const std::string& phrase :
         {"the demo draws " + std::to_string(drawn) + " frames, " + std::to_string(editing) + " while editing and " +
              std::to_string(drawn - editing) + " while playing (" + playTime + " at 1/60 s per frame)",
          "so " + std::to_string(wrote("demo.gif")) + ", shown at 30",
          "the sheet shows " + std::to_string(wrote("sheet.png")) + " of the " + std::to_string(drawn),
          "the trace and `--frames-dir` have all " + std::to_string(wrote("frames/frame-*.png"))}) {
        EXPECT_NE(manual.find(phrase), std::string::npos) << "docs/host.md does not say: " << phrase;
    }
    EXPECT_EQ(wrote("frames/frame-*.png"), drawn);

    // The fidelity table's "now" rows: the default, then one sample.
    const std::string cells = fidelityCells(full, "demo.gif");
    char ratio[16];
    std::snprintf(ratio, sizeof ratio, " (%.2fx) |", static_cast<double>(fileSize(full.file("demo.gif"))) / 1994716);
    const std::string row = "| now, 4 samples (the default) " + cells + ratio;
    EXPECT_NE(manual.find(row), std::string::npos) << "docs/host.md's fidelity table lacks the row\n" << row;
    const SharedRun flat(kDemoOneSampleRun);
    ASSERT_EQ(flat.run().status, 0) << flat.run().err;
    const std::string flatRow = "| now, `--samples 1` (flat-shaded, hard edges) " + fidelityCells(flat, "flat.gif") +
                                " |";
    EXPECT_NE(manual.find(flatRow), std::string::npos) << "docs/host.md's fidelity table lacks the row\n" << flatRow;

    // The README's picture as `make docs` makes it: the one committed, and
    // the size the manual states.
    const SharedRun docs(kDocsGifRun);
    ASSERT_EQ(docs.run().status, 0) << docs.run().err;
    const long long readmeGif = fileSize(docs.file("demo.gif"));
    EXPECT_EQ(readTextFile(docs.file("demo.gif")), readTextFile(DOCS_DEMO_GIF))
        << "docs/demo.gif is not what make docs makes now: run make docs";
    const std::string stated = "`docs/demo.gif` is " + grouped(readmeGif) + " bytes";
    EXPECT_NE(manual.find(stated), std::string::npos) << "docs/host.md does not say: " << stated;

    // The videos' sizes.
    const SharedRun webmRun(kDemoWebmRun);
    ASSERT_EQ(webmRun.run().status, 0) << webmRun.run().err;
    const long long mp4 = fileSize(full.file("demo.mp4")), webm = fileSize(webmRun.file("demo.webm"));
    // Both encoders spread the work over the cores and encode a little
    // differently with another count of them: the stated KB within 3 %.
    for (const auto& [before, bytes] :
         {std::pair<std::string, long long>{"`demo.mp4` is ", mp4}, {"`demo.webm` ", webm}}) {
        EXPECT_NEAR(static_cast<double>(statedKilobytes(manual, before)) * 1000, static_cast<double>(bytes),
                    0.03 * static_cast<double>(bytes))
            << "docs/host.md does not give the size after " << before << ": " << bytes << " bytes";
    }
}

}  // namespace
