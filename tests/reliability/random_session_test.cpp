// Random sessions: thousands of repaints of random host behaviour from fixed
// seeds (see random_host.h), checked after every repaint (see
// random_session_check.h). In process, the model's own state is checked too: at
// most 50 waypoints, the mode the host's time asks for, the model id of every
// control read, the axis cross rigid around the core, and every run replayed
// exactly after a rewind, state hash for state hash. Through the real
// libspring.so, what a host sees: the file, and each replayed run drawing
// exactly what it drew the first time.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "creature/body_tables.h"
#include "model/host_callbacks.h"
#include "model/model_state.h"
#include "physics/uniform_force.h"
#include "tests/reliability/random_session_check.h"
#include "tests/support/axis_cross.h"
#include "tests/support/hash_mix.h"
#include "tests/support/loaded_plugin.h"
#include "tests/support/model_fixture.h"
#include "tests/support/modeler_recorder.h"
#include "tests/support/scenarios.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kSessionFrames = 10000;

struct SessionCase {
    const char* name;
    std::uint64_t seed;
    const char* fileBefore;  // null: "temp.txt" is missing
};

const std::string kRunRecords = savedRecords({kRunA, kRunB, kRunC});

const SessionCase kSessions[] = {
    {"MissingFile", 1, nullptr},
    {"EmptyFile", 2, ""},
    {"RecordsAsSaved", 3, kRunRecords.c_str()},
    // Written by hand: any whitespace, a short record, no line end at the end.
    {"HandWritten", 4, "1 -0.9 -25\t\n-2\r\n-0.9 -30  4 -0.9 -22"},
    {"JunkAfterARecord", 5, "0 -0.9 -20\n garbage\x01\x7f"},
};

void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name << ", seed " << c.seed; }

bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Bitwise equal or both nan: a run that the host's huge time steps blew up
// is still checked to be the same.
bool samePlace(const Vector3& a, const Vector3& b) { return same(a.x, b.x) && same(a.y, b.y) && same(a.z, b.z); }

std::string describe(const Vector3& v)
{
    char text[128];
    std::snprintf(text, sizeof text, "(%.17g, %.17g, %.17g)", v.x, v.y, v.z);
    return text;
}

class RandomSessionTest : public ModelTest, public SessionTarget, public ::testing::WithParamInterface<SessionCase> {
protected:
    void frame(int id) override
    {
        ::modelId = id;  // as redraw_driver does
        ModelTest::frame();
    }

    void reload() override
    {
        reloadModel();
        lowestCount_ = 0;
    }

    std::uint64_t frameHash() override { return stateHash(); }

    void checkFrame(const ExpectedSession::Frame& expected, int id) override
    {
        EXPECT_GE(waypointCount, lowestCount_) << "nothing removes a waypoint";
        EXPECT_LE(waypointCount, kMaxWaypoints);
        lowestCount_ = waypointCount;
        EXPECT_EQ(simulating, expected.simulates);
        EXPECT_EQ(host().lastReadModelId, id);
        noteProgress();
        if (expected.simulates) {
            const Vector3 c = particle(kCore).position;
            const auto cross = expectedAxisCross(c);
            for (int i = 0; i < 6; ++i) {
                const Vector3& p = particle(kAxisPosY + i).position;
                EXPECT_TRUE(samePlace(p, cross[i]))
                    << "axis particle " << kAxisPosY + i << " at " << describe(p) << ", core at " << describe(c);
            }
        }
    }

    // What the session got the creature to do, counted from frame to frame.
    void noteProgress()
    {
        const UniformForce* p = push();
        const bool pushOn = p != nullptr && p->enabled;
        const double pushZ = p != nullptr ? p->acceleration.z : 0.0;
        const bool stopMarker = particle(kCore).marker;
        if (hopIndex > lastHopIndex_) {
            ++coverage_.launches;
        } else if (pushZ != 0.0 && pushZ == -lastPushZ_) {
            ++coverage_.reversals;
        }
        if (lastPushOn_ && !pushOn && !stopMarker) {
            ++coverage_.arrivals;
        }
        if (eyeState == 2 && lastEyeState_ != 2) {
            ++coverage_.falls;
        }
        lastHopIndex_ = hopIndex;
        lastPushZ_ = pushZ;
        lastPushOn_ = pushOn;
        lastEyeState_ = eyeState;
    }

    struct Coverage {
        int launches = 0;
        int reversals = 0;
        int arrivals = 0;
        int falls = 0;
    } coverage_;
    int lowestCount_ = 0;
    int lastHopIndex_ = 0;
    double lastPushZ_ = 0.0;
    bool lastPushOn_ = false;
    int lastEyeState_ = 0;
};

TEST_P(RandomSessionTest, HoldsAfterEveryRepaint)
{
    const SessionCase& c = GetParam();
    if (c.fileBefore != nullptr) {
        startModel(c.fileBefore);
    } else {
        startModel();
    }
    host().logReads = false;
    const SessionFigures f = runSession(*this, c.seed, RandomHostOptions{}, c.fileBefore, kSessionFrames);
    std::printf("seed %llu: %ld repaints, %d runs replayed (%ld repaints), %d saves handled, %d records appended, "
                "%d reloads, %d waypoints at the end\n",
                static_cast<unsigned long long>(c.seed), f.frames, f.runs, f.replayedFrames, f.handledSaves,
                f.appendedRecords, f.reloads, waypointCount);
    std::printf("  %d hops launched, %d midpoint reversals, %d arrivals, %d falls\n", coverage_.launches,
                coverage_.reversals, coverage_.arrivals, coverage_.falls);
    // The session exercised what it is meant to.
    EXPECT_GT(f.runs, 3);
    EXPECT_GT(f.appendedRecords, 3);
    EXPECT_GT(f.reloads, 0);
    EXPECT_GT(coverage_.launches, 3);
    EXPECT_GT(coverage_.reversals, 0);
    EXPECT_GT(coverage_.arrivals, 0);
    EXPECT_GT(coverage_.falls, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSessionTest, ::testing::ValuesIn(kSessions),
                         [](const ::testing::TestParamInfo<SessionCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- The same kind of session through the real libspring.so.

class LoadedPluginSessionTest : public GlTest, public SessionTarget {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        resetHostScript();
        hostScript().logReads = false;
    }

    void load()
    {
        std::string error;
        plugin_ = PluginCopy::loadBuilt(&error);
        ASSERT_NE(plugin_, nullptr) << error;
        HostScript& script = hostScript();
        script.registeredSliders.clear();
        script.registeredButtons.clear();
        script.buttons.clear();
        plugin_->start();
    }

    // What the host sees of a repaint: every call of its drawing library, with
    // its arguments, matrix and colour, and the matrix the frame leaves behind.
    void frame(int id) override
    {
        ModelerRecorder recorder;
        plugin_->redrawDriver(id, 0);
        std::uint64_t h = kHashStart;
        recorder.mixCallsInto(h);
        float modelview[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
        mix(h, modelview);
        drawn_ = h;
        drawCalls_ = recorder.calls().size();
    }

    void reload() override { load(); }

    std::uint64_t frameHash() override { return drawn_; }

    void checkFrame(const ExpectedSession::Frame&, int id) override
    {
        EXPECT_EQ(hostScript().lastReadModelId, id);
        EXPECT_GT(drawCalls_, 0u) << "the platform and the eyes are drawn in every repaint";
    }

    ScopedTempDir dir_;
    std::unique_ptr<PluginCopy> plugin_;
    std::uint64_t drawn_ = 0;
    std::size_t drawCalls_ = 0;
};

TEST_F(LoadedPluginSessionTest, HoldsAfterEveryRepaint)
{
    const std::string fileBefore = savedRecords({kRunA, kRunB});
    writeTextFile("temp.txt", fileBefore);
    load();
    ASSERT_FALSE(HasFatalFailure());
    const SessionFigures f = runSession(*this, 11, RandomHostOptions{}, fileBefore.c_str(), kSessionFrames);
    std::printf("seed 11 through libspring.so: %ld repaints, %d runs replayed (%ld repaints), %d saves handled, "
                "%d records appended, %d reloads\n",
                f.frames, f.runs, f.replayedFrames, f.handledSaves, f.appendedRecords, f.reloads);
    EXPECT_GT(f.runs, 3);
    EXPECT_GT(f.appendedRecords, 3);
}

}  // namespace
