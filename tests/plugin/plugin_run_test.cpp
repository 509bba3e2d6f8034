// The typical run through the real plug-in, loaded with dlopen and seen only
// as a host sees it: the waypoint file, the modelview matrix each frame leaves
// behind, and the drawing calls (the eye whites sit on particles 2 and 3).
#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/modeler/modeler_observer.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/hash_mix.h"
#include "tests/support/loaded_plugin.h"
#include "tests/support/model_contract.h"
#include "tests/support/modeler_recorder.h"
#include "tests/support/scenarios.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;
// The eye particles' rest positions, (+-0.525731112119, 0, 0.850650808352):
// their mean lies this far along the body's +z from the core.
constexpr double kEyeMeanRestZ = 0.850650808352;

using Point = std::array<double, 3>;

double distance(const Point& a, const Point& b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

Point sceneOf(const SliderPlace& p) { return {p.x, p.y, contract::sceneZ(p.z)}; }

// What one frame showed the host.
struct Seen {
    std::array<float, 16> modelview{};  // as the frame left it: the body frame
    Point creature{};                   // the core, estimated from the eyes
    int pupils = -1;                    // 0 normal, 1 wide, 2 stunned, from the pupil spheres
    std::uint64_t hash = 0;             // of every drawing call and the final matrix
};

Seen observe(const ModelerRecorder& recorder)
{
    Seen seen;
    glGetFloatv(GL_MODELVIEW_MATRIX, seen.modelview.data());
    std::uint64_t h = kHashStart;
    recorder.mixCallsInto(h);
    mix(h, seen.modelview);
    seen.hash = h;

    // An eye white's matrix is frame * translate(eye) * scale, so its
    // translation column is the eye particle in the scene.
    const std::vector<ModelerCall> whites = recorder.of(MODELER_CYLINDER);
    const std::vector<ModelerCall> pupils = recorder.of(MODELER_SPHERE);
    if (whites.size() == 2) {
        const float* m = seen.modelview.data();
        for (int i = 0; i < 3; ++i) {
            const double mean = (double(whites[0].modelview[12 + i]) + whites[1].modelview[12 + i]) / 2.0;
            seen.creature[i] = mean - m[8 + i] * kEyeMeanRestZ;
        }
    }
    if (pupils.size() == 4) {
        seen.pupils = 2;
    } else if (pupils.size() == 2) {
        seen.pupils = pupils[0].args[0] < 0.1 ? 0 : 1;
    }
    return seen;
}

class PluginRunTest : public GlTest {
protected:
    void SetUp() override
    {
        GlTest::SetUp();
        resetHostScript();
        std::string error;
        plugin_ = PluginCopy::loadBuilt(&error);
        ASSERT_NE(plugin_, nullptr) << error;
        writeTextFile("temp.txt", "");
        plugin_->start(4);
    }

    void saveAt(const SliderPlace& p) { plugin_->saveAt(p.x, p.y, p.z); }

    std::vector<Seen> play(int frames)
    {
        std::vector<Seen> seen;
        for (int i = 0; i < frames; ++i) {
            hostScript().time += kFrame;
            ModelerRecorder recorder;
            plugin_->frame();
            seen.push_back(observe(recorder));
        }
        return seen;
    }

    ScopedTempDir dir_;
    std::unique_ptr<PluginCopy> plugin_;
};

bool translatedTo(const Seen& s, const Point& p)
{
    return s.modelview[12] == float(p[0]) && s.modelview[13] == float(p[1]) && s.modelview[14] == float(p[2]);
}

TEST_F(PluginRunTest, TheTypicalRunAsTheHostSeesIt)
{
    saveAt(kRunA);
    saveAt(kRunB);
    saveAt(kRunC);
    EXPECT_EQ(readTextFile("temp.txt"), savedRecords({kRunA, kRunB, kRunC}));
    const Point a = sceneOf(kRunA), b = sceneOf(kRunB), c = sceneOf(kRunC);

    const std::vector<Seen> first = play(kRunFrames + 200);
    // The body frame stands at the start waypoint of the current hop.
    ASSERT_TRUE(translatedTo(first.front(), a));
    std::size_t secondHop = 0;
    while (secondHop < first.size() && translatedTo(first[secondHop], a)) {
        ++secondHop;
    }
    ASSERT_LT(secondHop, first.size());
    for (std::size_t i = secondHop; i < first.size(); ++i) {
        ASSERT_TRUE(translatedTo(first[i], b)) << "frame " << i << ": only two hops";
    }
    // The eyes move with the jelly, so their estimate of the core wobbles a little.
    EXPECT_LT(distance(first.front().creature, a), 0.05);
    EXPECT_LT(distance(first[secondHop - 1].creature, b), 0.1) << "arrived at B";
    EXPECT_LT(distance(first.back().creature, c), 0.1) << "resting at C";
    for (const Seen& s : first) {
        ASSERT_EQ(s.pupils, 0) << "on the platform all the way";
    }

    // Rewound, the next run shows the host exactly the same frames.
    hostScript().time = 0.0;
    plugin_->frame();
    const std::vector<Seen> second = play(kRunFrames + 200);
    for (std::size_t i = 0; i < first.size(); ++i) {
        ASSERT_EQ(second[i].hash, first[i].hash) << "frame " << i;
    }

    // The run closed the model's stream; a save still reaches the file.
    hostScript().time = 0.0;
    plugin_->frame();
    saveAt(kBeyondRightEdge);
    const std::string record = savedRecords({kBeyondRightEdge});
    const std::string text = readTextFile("temp.txt");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    ASSERT_GT(text.size(), record.size());
    EXPECT_EQ(text.substr(text.size() - record.size()), record);
}

TEST_F(PluginRunTest, BeyondTheEdgeTheEyesWidenAndTheCreatureFalls)
{
    saveAt({3.0, -0.9, -7.0});
    saveAt({3.0, -0.9, -8.0});
    hostScript().set(contract::kUnawareness, 0.5);
    hostScript().set(contract::kDelay, 1.0);
    const std::vector<Seen> seen = play(40);
    // A countdown of 25: 24 frames of normal eyes, the first included, then
    // 18 wide, then the fall.
    for (int i = 0; i < 40; ++i) {
        const int expected = i < 6 ? 0 : i < 24 ? 1 : 2;
        EXPECT_EQ(seen[i].pupils, expected) << "frame " << i;
    }
    // Falling: the core drops below where it started.
    EXPECT_LT(seen.back().creature[1], seen[23].creature[1] - 0.1);
}

}  // namespace
