// libspring.so as a host sees it: loaded with dlopen, driven through its five
// entry points, answering through recording callbacks.

#include <GL/gl.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/elf_symbols.h"
#include "tests/support/expected_panel.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/loaded_plugin.h"
#include "tests/support/matrix4.h"
#include "tests/support/model_contract.h"
#include "tests/support/modeler_recorder.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

namespace {

// Keeps the ELF type beside the name, so the export test can check that a symbol is a function as
// well as what it is called.
struct DynamicSymbol {
    std::string name;
    unsigned type;  // STT_*
    bool operator<(const DynamicSymbol& other) const { return name < other.name; }
};

// The symbols an ELF64 shared object defines in its dynamic symbol table with
// global or weak binding: everything another module can bind to.
std::vector<DynamicSymbol> exportedSymbols(const std::string& path, std::string* error)
{
    std::vector<ElfSymbol> all;
    // A failed read also yields an empty list, so callers must check the error text before drawing
    // conclusions from the result.
    if (!readElfSymbols(path, ElfSymbolTable::Dynamic, &all, error)) {
        return {};
    }
    std::vector<DynamicSymbol> symbols;
    for (const ElfSymbol& s : all) {
        // Undefined entries are imports from other modules, and local ones cannot be bound from
        // outside, so neither counts as an export.
        if (s.defined && s.binding != STB_LOCAL) {
            symbols.push_back({s.name, s.type});
        }
    }
    return symbols;
}

// A failed load is recorded without stopping the test, and null is returned, so the caller must
// assert on the pointer before using it.
std::unique_ptr<PluginCopy> freshPlugin()
{
    std::string error;
    auto plugin = PluginCopy::loadBuilt(&error);
    EXPECT_NE(plugin, nullptr) << error;
    return plugin;
}

// Iterating the directory opens a descriptor of its own, which is counted too. Only differences
// between two calls are meaningful.
int openFileCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        ++count;
    }
    return count;
}

// For tests that need no OpenGL context. The host script is shared by the whole process, so each
// test has to start by resetting it.
class PluginLibrary : public ::testing::Test {
protected:
    void SetUp() override { resetHostScript(); }
};

class PluginFrame : public GlTest {
protected:
    void SetUp() override
    {
        // The base class comes first, so the OpenGL setup is in place before a plugin is loaded.
        // Init is left to the tests, because one of them needs a redraw before it.
        GlTest::SetUp();
        resetHostScript();
        plugin = freshPlugin();
        ASSERT_NE(plugin, nullptr);
        patchScriptedHost(plugin->patchControl);
    }

    // Drops the reads recorded so far, so that a test sees only those of its own redraws. A failed
    // assertion here leaves this helper but does not end the calling test.
    void initPlugin()
    {
        ASSERT_TRUE(plugin->init());
        hostScript().clearReads();
    }

    std::unique_ptr<PluginCopy> plugin;
};

}  // namespace

TEST_F(PluginLibrary, ExportsExactlyTheFiveEntryPoints)
{
    std::string error;
    const auto symbols = exportedSymbols(builtPluginPath(), &error);
    ASSERT_TRUE(error.empty()) << error;
    std::set<std::string> names;
    for (const DynamicSymbol& s : symbols) {
        names.insert(s.name);
        EXPECT_EQ(s.type, static_cast<unsigned>(STT_FUNC)) << s.name;
    }
    EXPECT_EQ(names,
              (std::set<std::string>{"assignID", "getExportModelName", "init", "patchControl", "redraw_driver"}));
    // The set above merges equal names, so the count is checked as well to catch a name exported
    // twice.
    EXPECT_EQ(symbols.size(), 5u);

    // And a host finds them there by those names.
    EXPECT_NE(PluginCopy::load(builtPluginPath(), &error), nullptr) << error;
}

TEST_F(PluginLibrary, WritesTheSevenBytesOfItsName)
{
    auto plugin = freshPlugin();
    ASSERT_NE(plugin, nullptr);
    std::array<char, 16> buffer;
    // The filler makes any write past the name visible: six letters and the terminator take bytes
    // 0 to 6, and bytes 7 to 15 must still hold '#'.
    buffer.fill('#');
    plugin->getExportModelName(buffer.data());
    EXPECT_EQ(std::memcmp(buffer.data(), "spring", 7), 0);
    EXPECT_EQ(buffer[6], '\0');
    for (size_t i = 7; i < buffer.size(); ++i) {
        EXPECT_EQ(buffer[i], '#') << "byte " << i;
    }
    // No callbacks have been patched in at this point, so asking for the name must work without
    // them.
    EXPECT_EQ(hostScript().callbackCalls(), 0);
}

TEST_F(PluginLibrary, InitRegistersThePanelInTableOrderOnce)
{
    auto plugin = freshPlugin();
    ASSERT_NE(plugin, nullptr);
    patchScriptedHost(plugin->patchControl);
    // Patching only hands over the callbacks; registration has to wait for init.
    EXPECT_EQ(hostScript().callbackCalls(), 0);
    ASSERT_TRUE(plugin->init());

    const HostScript& host = hostScript();
    ASSERT_EQ(host.registeredSliders.size(), std::size(kExpectedSliders));
    // Compared by index, so the order of registration matters as well as the values.
    for (size_t i = 0; i < std::size(kExpectedSliders); ++i) {
        const SliderRegistration& got = host.registeredSliders[i];
        const ExpectedSlider& expected = kExpectedSliders[i];
        EXPECT_EQ(got.id, expected.id) << "slider " << i;
        EXPECT_EQ(got.label, expected.label) << "slider " << i;
        EXPECT_EQ(got.minimum, expected.minimum) << got.label;
        EXPECT_EQ(got.maximum, expected.maximum) << got.label;
        EXPECT_EQ(got.step, expected.step) << got.label;
        EXPECT_EQ(got.initial, expected.initial) << got.label;
    }
    ASSERT_EQ(host.registeredButtons.size(), std::size(kExpectedButtons));
    for (size_t i = 0; i < std::size(kExpectedButtons); ++i) {
        EXPECT_EQ(host.registeredButtons[i].id, kExpectedButtons[i].id) << "button " << i;
        EXPECT_EQ(host.registeredButtons[i].label, kExpectedButtons[i].label) << "button " << i;
        EXPECT_EQ(host.registeredButtons[i].zero, 0) << "button " << i;
    }
    EXPECT_EQ(hostScript().callbackCalls(), 15);  // nothing read, no unused callback called

    // A second init changes nothing and still reports success.
    EXPECT_TRUE(plugin->init());
    EXPECT_EQ(hostScript().callbackCalls(), 15);
}

TEST_F(PluginLibrary, InitOpensTheWaypointFileOnceWithoutCreatingOrTruncatingIt)
{
    {
        ScopedTempDir directory;
        // With no file present, init must still succeed and must not create one.
        auto plugin = freshPlugin();
        ASSERT_NE(plugin, nullptr);
        patchScriptedHost(plugin->patchControl);
        ASSERT_TRUE(plugin->init());
        EXPECT_FALSE(fileExists("temp.txt"));
    }
    {
        ScopedTempDir directory;
        const std::string saved = "1.000000 -0.900000 -20.000000\n";
        writeTextFile("temp.txt", saved);
        auto plugin = freshPlugin();
        ASSERT_NE(plugin, nullptr);
        patchScriptedHost(plugin->patchControl);
        // Counted after the library is loaded, so the difference covers only what init opens.
        const int filesBefore = openFileCount();
        ASSERT_TRUE(plugin->init());
        EXPECT_EQ(openFileCount(), filesBefore + 1);
        EXPECT_TRUE(plugin->init());
        EXPECT_EQ(openFileCount(), filesBefore + 1);  // no second stream
        // Opening must neither truncate nor append: the saved line has to survive both init calls
        // byte for byte.
        EXPECT_EQ(readTextFile("temp.txt"), saved);
    }
}

TEST_F(PluginFrame, RedrawBeforeInitTouchesNeitherTheHostNorOpenGl)
{
    glMatrixMode(GL_MODELVIEW);
    // Moves the matrix away from the identity, so that a reset by the plugin would be noticed as
    // well as an added transform.
    glTranslatef(1.0f, 2.0f, 3.0f);
    const auto before = modelview();
    ModelerRecorder drawing;

    plugin->redrawDriver(4, 0);

    EXPECT_EQ(hostScript().callbackCalls(), 0);
    EXPECT_TRUE(drawing.calls().empty());
    EXPECT_EQ(modelview(), before);
    // A redraw after init switches lighting on, so finding it off shows that the early redraw
    // returned before its OpenGL setup.
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A second init in the middle of a hop must not rebuild the creature, reopen
// the file or register again: the run goes on exactly as without it.
TEST_F(PluginFrame, ASecondInitMidRunChangesNothing)
{
    ScopedTempDir directory;
    // Runs one copy through the same 41 frames and returns a hash of the last frame's drawing with
    // the contents of the saved file. Both copies share the host script, so it is reset at the
    // start of each run.
    auto lastFrame = [](PluginCopy& copy, bool initAgain) {
        resetHostScript();
        copy.start();
        copy.saveAt(-6.0, -0.9, -8.0);
        copy.saveAt(-3.0, -0.9, -4.0);
        for (int f = 1; f <= 40; ++f) {
            // Time is set as an absolute value, not accumulated, so both runs see exactly the same
            // clock. The extra init falls after frame 20, halfway through.
            hostScript().time = f / 60.0;
            copy.frame();
            if (f == 20 && initAgain) {
                EXPECT_TRUE(copy.init());
            }
        }
        EXPECT_EQ(hostScript().registeredSliders.size() + hostScript().registeredButtons.size(), 15u);
        // Created only now, so the hash covers frame 41 alone; any divergence in the earlier
        // frames has to show in the state they left behind.
        ModelerRecorder drawing;
        hostScript().time = 41 / 60.0;
        copy.frame();
        std::uint64_t h = 0;
        drawing.mixCallsInto(h);
        return std::make_pair(h, readTextFile("temp.txt"));
    };
    auto twin = freshPlugin();
    ASSERT_NE(twin, nullptr);
    const auto once = lastFrame(*twin, false);
    // The first run's records must go, or the second run would start from a file that already
    // holds them and the contents could not match.
    std::remove("temp.txt");
    const auto twice = lastFrame(*plugin, true);
    EXPECT_EQ(twice.first, once.first) << "the frame after a second init differs";
    EXPECT_EQ(twice.second, once.second);
}

TEST_F(PluginFrame, EveryControlReadPassesTheModelIdOfTheLatestRedraw)
{
    initPlugin();
    // Sets a different id first: the redraw's 7 has to replace this 5 in every read.
    plugin->assignId(5);
    plugin->redrawDriver(7, 0);
    // Without a read the loop below would pass while checking nothing.
    ASSERT_FALSE(hostScript().sliderReads.empty());
    for (const ControlRead& read : hostScript().sliderReads) {
        EXPECT_EQ(read.modelId, 7) << "slider " << read.controlId;
    }
    for (const ControlRead& read : hostScript().buttonReads) {
        EXPECT_EQ(read.modelId, 7) << "button " << read.controlId;
    }
}

TEST_F(PluginFrame, LightsTheSceneAndPlacesTheCreatureAtTheSliders)
{
    initPlugin();
    hostScript().set(contract::kStartX, 1.25);
    hostScript().set(contract::kStartY, -0.5);
    hostScript().set(contract::kStartZ, -2.5);
    hostScript().set(contract::kRotation, 30.0);
    // A view that both moves and turns, so a light placed under the wrong matrix ends up at
    // visibly different coordinates.
    const Matrix4 hostView = Matrix4::translation(0.5, 1.0, -3.0) * Matrix4::rotation(20.0, 0.0, 1.0, 0.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(hostView.m.data());
    // Leaves the projection stack selected on purpose: the plugin has to switch to the modelview
    // itself before placing anything.
    glMatrixMode(GL_PROJECTION);

    plugin->redrawDriver(1, 0);

    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    struct LightParameter {
        GLenum name;
        std::array<double, 4> expected;
    };
    // The position is placed by the host's modelview, current when it was given.
    const auto lightAt = hostView.apply(0.0, 3.0, -2.0);
    // OpenGL reports a light's position in eye coordinates. Here (0, 3, -2) turned by 20 degrees
    // about y is about (-0.684, 3, -1.879), and the shift brings it to about (-0.184, 4, -4.879).
    const LightParameter parameters[] = {
        {GL_POSITION, {lightAt[0], lightAt[1], lightAt[2], 1.0}},
        {GL_AMBIENT, {0.2, 0.2, 0.2, 0.0}},
        {GL_SPECULAR, {1.0, 1.0, 1.0, 1.0}},
        {GL_DIFFUSE, {1.0, 1.0, 1.0, 1.0}},
    };
    for (const LightParameter& p : parameters) {
        GLfloat value[4] = {};
        glGetLightfv(GL_LIGHT1, p.name, value);
        for (int k = 0; k < 4; ++k) {
            EXPECT_NEAR(value[k], p.expected[k], 1e-5) << "light parameter " << p.name << " component " << k;
        }
    }
    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    EXPECT_EQ(matrixMode, GL_MODELVIEW);

    // The creature's frame, left for the host: the "start" sliders in the scene, tilted by "rotation".
    const Matrix4 placed = Matrix4::translation(1.25, -0.5, contract::sceneZ(-2.5)) *
                           Matrix4::rotation(30.0, 1.0, 0.0, 0.0);
    // The expected matrix does not contain hostView, so the redraw must replace the host's
    // modelview rather than multiply onto it. The tolerance leaves room for single precision
    // inside OpenGL.
    EXPECT_LT(placed.distanceTo(modelview().data()), 1e-5);
    std::vector<int> placementReads;
    for (const ControlRead& read : hostScript().sliderReads) {
        placementReads.push_back(read.controlId);
    }
    // Fixes the order of the reads and also their number: this frame may read no slider besides
    // these four.
    EXPECT_EQ(placementReads,
              (std::vector<int>{contract::kStartZ, contract::kStartY, contract::kStartX, contract::kRotation}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PluginFrame, DrawsPlatformThenBodyThenEyesInTheirColours)
{
    initPlugin();
    ModelerRecorder drawing;
    plugin->redrawDriver(1, 0);

    std::vector<std::array<double, 3>> colours;
    std::vector<ModelerPrimitive> shapes;
    for (const ModelerCall& call : drawing.calls()) {
        // Colour changes arrive through the same stream as shapes, so they are sorted into two
        // lists, each compared in its own order.
        if (call.primitive == MODELER_DIFFUSE_COLOR) {
            colours.push_back({call.args[0], call.args[1], call.args[2]});
        } else {
            shapes.push_back(call.primitive);
        }
    }
    const std::vector<std::array<double, 3>> expectedColours = {
        {0.3, 0.8, 0.9}, {0.8, 0.3, 0.8}, {1.0, 1.0, 1.0}, {0.0, 0.0, 0.0}};
    EXPECT_EQ(colours, expectedColours);
    // Five shapes against four colours: a colour stays in force for the shapes that follow until
    // the next change.
    EXPECT_EQ(shapes, (std::vector<ModelerPrimitive>{MODELER_BOX, MODELER_CYLINDER, MODELER_CYLINDER, MODELER_SPHERE,
                                                     MODELER_SPHERE}));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PluginFrame, DrawsIntoTheHostsContext)
{
    initPlugin();
    glMatrixMode(GL_PROJECTION);
    // Multiplies onto the current projection, so that has to be the identity beforehand. The
    // opening is 0.27 high on each side at distance 1, thus 5.4 at distance 20, which puts a
    // height of -0.9 one sixth of the way from the centre to the lower edge.
    glFrustum(-0.36, 0.36, -0.27, 0.27, 1.0, 200.0);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    plugin->redrawDriver(1, 0);
    // The redraw leaves lighting on, so both switches are turned off again before the pixels are
    // read.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);

    // At the initial sliders the creature sits at (0, -0.9, -20), just below
    // the middle of the view; the platform fills the lower left.
    const auto rgba = pixels();
    // Four bytes per pixel with row 0 at the top, so larger rows lie lower in the picture. The
    // cast comes before the multiplication, so the offset is computed as size_t.
    auto at = [&](int column, int row) {
        const std::uint8_t* p = &rgba[(static_cast<size_t>(row) * kWidth + column) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto body = at(kWidth / 2, kHeight / 2 + 12);
    // The body's colour is (0.8, 0.3, 0.8), so red and blue must clearly exceed green. Comparing
    // channels instead of exact values tolerates shading, which changes the brightness.
    EXPECT_GT(body[0], body[1] + 40);
    EXPECT_GT(body[2], body[1] + 40);
    const auto platform = at(kWidth / 4, kHeight - 25);
    // The platform's (0.3, 0.8, 0.9) is the reverse case: green and blue must stand well above
    // red.
    EXPECT_GT(platform[1], platform[0] + 40);
    EXPECT_GT(platform[2], platform[0] + 40);
}
