// --stats, modeler-host run as a user would: the block's figures for the
// real plug-in hold together, a plug-in of known cost (cost_plugin) shows
// exactly its GL calls and the heap it keeps, the pictures and the trace are
// the same byte for byte with and without it, and a wedge prints each
// variation's own block.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tests/host/support/host_process.h"
#include "tests/host/support/scene_probe.h"
#include "tests/support/temp_dir.h"

namespace {

const std::string kHost = MODELER_HOST_EXECUTABLE;
const std::string kModeler = MODELER_LIBRARY;
const std::string kSpring = SPRING_PLUGIN;
const std::string kCost = std::string(TEST_PLUGIN_DIR) + "/libcost_plugin.so";

// The block as printed (host/app/plugin_stats.h).
struct StatsBlock {
    long long frames = -1;
    double medianMs = -1, percentileMs = -1, worstMs = -1;
    long long worstFrame = -1;
    long long glMedian = -1, glWorst = -1, glWorstFrame = -1;
    long long heapAfterInit = -1, heapAtEnd = -1, heapChange = 0;
    long long peakKiB = -1;
};

// The block's five lines from `out`, starting at its first line; false
// unless every line is there and reads whole.
bool readStats(const std::string& out, StatsBlock* block, std::size_t from = 0)
{
    const std::size_t start = out.find("plug-in stats: ", from);
    if (start == std::string::npos) {
        return false;
    }
    const std::vector<std::string> got = lines(out.substr(start));
    if (got.size() < 5) {
        return false;
    }
    StatsBlock b;
    int end = 0;
    const bool read =
        std::sscanf(got[0].c_str(), "plug-in stats: %lld frames%n", &b.frames, &end) == 1 && got[0][end] == '\0' &&
        std::sscanf(got[1].c_str(), "frame time: median %lf ms, 95th percentile %lf ms, worst %lf ms (frame %lld)%n",
                    &b.medianMs, &b.percentileMs, &b.worstMs, &b.worstFrame, &end) == 4 &&
        got[1][end] == '\0' &&
        std::sscanf(got[2].c_str(), "GL calls per frame: median %lld, worst %lld (frame %lld)%n", &b.glMedian,
                    &b.glWorst, &b.glWorstFrame, &end) == 3 &&
        got[2][end] == '\0' &&
        std::sscanf(got[3].c_str(), "heap in use: %lld bytes after init, %lld bytes at end (%lld)%n", &b.heapAfterInit,
                    &b.heapAtEnd, &b.heapChange, &end) == 3 &&
        got[3][end] == '\0' && std::sscanf(got[4].c_str(), "peak resident size: %lld KiB%n", &b.peakKiB, &end) == 1 &&
        got[4][end] == '\0';
    *block = b;
    return read;
}

class StatsCli : public ::testing::Test {
protected:
    HostRun run(const std::string& plugin, const std::string& sessionText, const std::vector<std::string>& args)
    {
        writeTextFile(dir_.file("s.session"), sessionText);
        HostInvocation call;
        call.args = {kHost,       "--headless", "--no-progress", "--modeler", kModeler, "--size", "96x72",
                     "--samples", "1",          "--session",     "s.session"};
        call.args.insert(call.args.end(), args.begin(), args.end());
        call.args.push_back(plugin);
        call.workdir = dir_.path();
        return runProcess(call);
    }

    ScopedTempDir dir_{ScopedTempDir::Enter::No};
};

TEST_F(StatsCli, TheRealPluginsFiguresHoldTogether)
{
    const HostRun got = run(kSpring, std::string(kDemoViewLine) + "edit 2\nplay 30\n", {"--stats"});
    ASSERT_EQ(got.status, 0) << got.err;
    StatsBlock stats;
    ASSERT_TRUE(readStats(got.out, &stats)) << got.out;
    EXPECT_EQ(stats.frames, 32);
    EXPECT_GT(stats.medianMs, 0);
    EXPECT_LE(stats.medianMs, stats.percentileMs);
    EXPECT_LE(stats.percentileMs, stats.worstMs);
    EXPECT_GE(stats.worstFrame, 0);
    EXPECT_LT(stats.worstFrame, stats.frames);
    // The creature is drawn with the drawing library's primitives, each many GL calls.
    EXPECT_GT(stats.glMedian, 100);
    EXPECT_LE(stats.glMedian, stats.glWorst);
    EXPECT_GE(stats.glWorstFrame, 0);
    EXPECT_LT(stats.glWorstFrame, stats.frames);
    EXPECT_GE(stats.heapAfterInit, 0);
    EXPECT_EQ(stats.heapChange, stats.heapAtEnd - stats.heapAfterInit);
    EXPECT_GT(stats.peakKiB, 1024);
}

// A plug-in of known cost: exactly its ten GL calls a frame, and the heap
// grows by what it keeps beyond what the same run keeping nothing grows by
// (the GL driver's warm-up, the host's own), a little churn aside.
TEST_F(StatsCli, APluginOfKnownCostShowsItsGlCallsAndTheHeapItKeeps)
{
    constexpr int kFrames = 20;
    long long keepingNothing = 0;
    for (const int keepKiB : {0, 64, 256}) {
        SCOPED_TRACE("keep " + std::to_string(keepKiB) + " KiB a frame");
        const HostRun got = run(kCost, "play " + std::to_string(kFrames) + "\n",
                                {"--stats", "--set", "keep KiB=" + std::to_string(keepKiB)});
        ASSERT_EQ(got.status, 0) << got.err;
        StatsBlock stats;
        ASSERT_TRUE(readStats(got.out, &stats)) << got.out;
        EXPECT_EQ(stats.frames, kFrames);
        EXPECT_EQ(stats.glMedian, 10);
        EXPECT_EQ(stats.glWorst, 10);
        EXPECT_EQ(stats.glWorstFrame, 0);  // the first of the highest
        EXPECT_EQ(stats.heapChange, stats.heapAtEnd - stats.heapAfterInit);
        if (keepKiB == 0) {
            keepingNothing = stats.heapChange;
            continue;
        }
        const long long kept = static_cast<long long>(keepKiB) * 1024 * kFrames;
        EXPECT_GE(stats.heapChange - keepingNothing, kept - 64 * 1024);
        EXPECT_LE(stats.heapChange - keepingNothing, kept + kept / 50 + 64 * 1024);
    }
}

TEST_F(StatsCli, ThePicturesAndTheTraceAreTheSameWithOrWithoutIt)
{
    const std::string session = std::string(kDemoViewLine) + "edit 2\nplay 20\n";
    const HostRun plain = run(kSpring, session, {"--gif", "plain.gif", "--trace", "plain.csv"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const HostRun measured = run(kSpring, session, {"--stats", "--gif", "stats.gif", "--trace", "stats.csv"});
    ASSERT_EQ(measured.status, 0) << measured.err;
    EXPECT_EQ(readTextFile(dir_.file("stats.gif")), readTextFile(dir_.file("plain.gif")));
    EXPECT_EQ(readTextFile(dir_.file("stats.csv")), readTextFile(dir_.file("plain.csv")));

    // With the trace on stdout, the block goes to stderr with the host's other lines.
    const HostRun piped = run(kSpring, session, {"--trace", "-"});
    const HostRun pipedMeasured = run(kSpring, session, {"--stats", "--trace", "-"});
    ASSERT_EQ(pipedMeasured.status, 0) << pipedMeasured.err;
    EXPECT_EQ(pipedMeasured.out, piped.out);
    StatsBlock stats;
    EXPECT_TRUE(readStats(pipedMeasured.err, &stats)) << pipedMeasured.err;
    EXPECT_EQ(stats.frames, 22);
}

TEST_F(StatsCli, EachVariationOfAWedgePrintsItsOwnBlock)
{
    const HostRun got = run(kCost, "play 10\n", {"--stats", "--wedge", "keep KiB=0,128"});
    ASSERT_EQ(got.status, 0) << got.err;
    // By the variation's value of the slider, whichever ended first.
    std::map<std::string, long long> changes;
    for (std::size_t at = got.out.find("variation "); at != std::string::npos;
         at = got.out.find("variation ", at + 1)) {
        const std::size_t value = got.out.find('=', at);
        const std::size_t colon = got.out.find(":\n", at);
        ASSERT_LT(value, colon) << got.out;
        StatsBlock stats;
        ASSERT_TRUE(readStats(got.out, &stats, at)) << got.out;
        EXPECT_EQ(stats.frames, 10);
        EXPECT_EQ(stats.glMedian, 10);
        changes[got.out.substr(value + 1, colon - value - 1)] = stats.heapChange;
    }
    ASSERT_EQ(changes.size(), 2u) << got.out;
    EXPECT_GE(changes["128"] - changes["0"], 128LL * 1024 * 10 - 64 * 1024);
}

}  // namespace
