// The soak: the real libspring.so driven through a long stretch of random host
// behaviour from a fixed seed (see random_host.h; without saves and reloads,
// which are the user's doing, not a steady frame's). After a warm-up, the
// plug-in's heap allocations are counted over every remaining repaint (the
// counter puts each one down to the plug-in or to the graphics driver), and
// resident memory (/proc/self/statm) is sampled every 1000 repaints.
//
// Two hosts: an ordinary one (the clock plays, stops, creeps and goes back;
// sliders anywhere in their ranges), under which resident memory must stay
// flat: grow by less than kFlatBound between the end of the warm-up and the
// end; and an extreme one (huge time steps, slider values out of range, nan
// and inf), under which the plug-in still allocates nothing, while the
// graphics driver's own memory grows as it draws the far-flung, nan-laden
// geometry, so resident memory is only reported. Under the sanitizers,
// which keep freed memory in quarantine, resident memory is only reported.
//
// JELLY_SOAK_FRAMES sets the number of repaints of each; without it the soak
// is the bounded one CI runs. `make soak` runs a million.
#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>

#include "tests/reliability/random_host.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/loaded_plugin.h"
#include "tests/support/model_contract.h"
#include "tests/support/scenarios.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr long kBoundedFrames = 40000;
constexpr long kMaxWarmUpFrames = 10000;
constexpr long kFlatBound = 1L << 20;  // bytes
constexpr std::uint64_t kSeed = 20240601;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentMemoryMeasurable = false;
#else
constexpr bool kResidentMemoryMeasurable = true;
#endif

// The scene: three waypoints on the platform and one beyond its right edge,
// so that runs hop, reverse, arrive, settle, hover and fall.
const std::string kScene = savedRecords({kRunA, kRunB, kRunC, kBeyondRightEdge});

long frameCount()
{
    const char* text = std::getenv("JELLY_SOAK_FRAMES");
    if (text == nullptr || *text == '\0') {
        return kBoundedFrames;
    }
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    return *end == '\0' && n > 0 ? n : -1;
}

long residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

double mebibytes(long bytes) { return double(bytes) / (1 << 20); }

struct SoakCase {
    const char* name;
    RandomHostOptions host;
    bool flat;  // resident memory must stay flat
};

class SoakTest : public GlTest, public ::testing::WithParamInterface<SoakCase> {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        resetHostScript();
        hostScript().logReads = false;
        writeTextFile("temp.txt", kScene);
        std::string error;
        plugin_ = PluginCopy::loadBuilt(&error);
        ASSERT_NE(plugin_, nullptr) << error;
        attributeToPlugin(reinterpret_cast<const void*>(plugin_->redrawDriver));
        plugin_->start();
    }

    ScopedTempDir dir_;
    std::unique_ptr<PluginCopy> plugin_;
};

void PrintTo(const SoakCase& c, std::ostream* os) { *os << c.name << " host"; }

RandomHostOptions ordinaryHost()
{
    RandomHostOptions o;
    o.saves = false;
    o.reloads = false;
    o.slidersOutOfRange = false;
    o.nonFiniteSliders = false;
    o.hugeTimeSteps = false;
    return o;
}

RandomHostOptions extremeHost()
{
    RandomHostOptions o;
    o.saves = false;
    o.reloads = false;
    return o;
}

TEST_P(SoakTest, RepaintsAllocateNothing)
{
    const SoakCase& c = GetParam();
    const long frames = frameCount();
    ASSERT_GT(frames, 0) << "JELLY_SOAK_FRAMES must be a positive number of repaints";
    const long warmUp = std::min(kMaxWarmUpFrames, frames / 4);

    HostScript& script = hostScript();
    script.press(contract::kReadFileButton);  // the scene's waypoints
    plugin_->frame();
    script.release(contract::kReadFileButton);

    RandomHost host(kSeed, c.host);
    const auto repaint = [&] {
        const HostFrame f = host.next(script);
        plugin_->redrawDriver(f.modelId, 0);
        // As a host's buffer swap does: without it the software renderer
        // queues frames, and its memory then depends on how busy the machine is.
        glFinish();
    };

    // Counting from the start, so that whatever the count itself needs is in
    // place before the warm-up ends; the count starts again from zero there.
    const auto started = std::chrono::steady_clock::now();
    startCountingAllocations();
    for (long i = 0; i < warmUp; ++i) {
        repaint();
    }
    const long residentAfterWarmUp = residentBytes();
    long residentHighest = residentAfterWarmUp;
    startCountingAllocations();
    for (long i = warmUp; i < frames; ++i) {
        repaint();
        if (i % 1000 == 0) {
            residentHighest = std::max(residentHighest, residentBytes());
        }
    }
    const AllocationCounts counted = stopCountingAllocations();
    const long residentAtEnd = residentBytes();
    residentHighest = std::max(residentHighest, residentAtEnd);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    const long measured = frames - warmUp;
    std::printf("soak, %s host, seed %llu: %ld repaints (%ld warm-up) in %.1f s; resident %.2f MiB after the "
                "warm-up, %.2f MiB at the end, %.2f MiB at most; over %ld repaints the plug-in allocated %ld "
                "times, the graphics driver %.1f times per repaint%s\n",
                c.name, static_cast<unsigned long long>(kSeed), frames, warmUp, seconds, mebibytes(residentAfterWarmUp),
                mebibytes(residentAtEnd), mebibytes(residentHighest), measured, counted.plugin,
                double(counted.graphics) / double(measured),
                kCountsCAllocations ? "" : " (operator new only: the sanitizer owns malloc)");

    EXPECT_EQ(counted.plugin, 0) << "heap allocations of the plug-in after the warm-up";
    if (c.flat && kResidentMemoryMeasurable) {
        EXPECT_LT(residentHighest - residentAfterWarmUp, kFlatBound) << "resident memory grew after the warm-up";
    }
    // No save was pressed: the file is as it was.
    EXPECT_EQ(readTextFile("temp.txt"), kScene);
}

INSTANTIATE_TEST_SUITE_P(Hosts, SoakTest,
                         ::testing::Values(SoakCase{"ordinary", ordinaryHost(), true},
                                           SoakCase{"extreme", extremeHost(), false}),
                         [](const ::testing::TestParamInfo<SoakCase>& info) { return std::string(info.param.name); });

}  // namespace
