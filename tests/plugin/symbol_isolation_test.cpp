// A host with C++ symbols of its own that clash with the plug-in's: the same
// class names, the same global and function names. This binary exports them
// all (-rdynamic, default visibility), so a plug-in that bound any of its
// internal references through the dynamic linker would pick ours up, and a
// plug-in that exported its internals would offer its own.

#include <GL/gl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/gl_fixture.h"
#include "tests/support/loaded_plugin.h"
#include "tests/support/model_contract.h"
#include "tests/support/scripted_host.h"

// The host's own classes, by the plug-in's names, with out-of-line members
// whose mangled names match the plug-in's.
struct Vector3 {
    double x, y, z;
    double length() const;
    double lengthSquared() const;
};
struct Particle {
    double mass;
};
class ParticleSystem {
public:
    void eulerStep();
    void clearForces();
};

namespace {
int hostCodeCalls = 0;
}

double Vector3::length() const { return ++hostCodeCalls, 1e9; }
double Vector3::lengthSquared() const { return ++hostCodeCalls, 1e18; }
void ParticleSystem::eulerStep() { ++hostCodeCalls; }
void ParticleSystem::clearForces() { ++hostCodeCalls; }

// And globals and free functions by the model's names.
int modelId = 4242;
int waypointCount = 777;
int eyeState = 555;
bool hopPending = false;
double sliderValue(int) { return ++hostCodeCalls, 1e6; }
bool buttonState(int) { return ++hostCodeCalls, true; }
void resetBody() { ++hostCodeCalls; }
void driveFrame() { ++hostCodeCalls; }
void drawBody() { ++hostCodeCalls; }

namespace {

using SymbolIsolation = GlTest;

TEST_F(SymbolIsolation, ThePluginBindsToItsOwnCodeNotTheHosts)
{
    resetHostScript();
    std::string error;
    auto plugin = PluginCopy::loadBuilt(&error);
    ASSERT_NE(plugin, nullptr) << error;
    patchScriptedHost(plugin->patchControl);
    plugin->assignId(3);
    ASSERT_TRUE(plugin->init());
    hostScript().set(contract::kStartX, 1.5);
    hostScript().set(contract::kStartY, -0.5);
    hostScript().set(contract::kStartZ, 2.0);

    // Editing frames, then simulating ones: the body is stepped, reset by the
    // rewind and drawn, all through the plug-in's own functions.
    for (int frame = 0; frame < 3; ++frame) {
        plugin->redrawDriver(9, 0);
    }
    std::vector<float> editing(16);
    glGetFloatv(GL_MODELVIEW_MATRIX, editing.data());
    for (int frame = 1; frame <= 5; ++frame) {
        hostScript().time = frame / 60.0;
        plugin->redrawDriver(9, 0);
    }
    hostScript().time = 0.0;
    plugin->redrawDriver(9, 0);

    EXPECT_EQ(hostCodeCalls, 0);
    EXPECT_EQ(modelId, 4242);
    EXPECT_EQ(waypointCount, 777);
    EXPECT_EQ(eyeState, 555);
    EXPECT_FALSE(hopPending);
    // The placement came from the host's callbacks through the plug-in's own reader.
    EXPECT_FLOAT_EQ(editing[12], 1.5f);
    EXPECT_FLOAT_EQ(editing[13], -0.5f);
    EXPECT_FLOAT_EQ(editing[14], float(contract::sceneZ(2.0)));
    ASSERT_FALSE(hostScript().sliderReads.empty());
    EXPECT_EQ(hostScript().sliderReads.back().modelId, 9);
}

TEST(SymbolIsolationLookup, ThePluginOffersNothingButItsEntryPoints)
{
    void* handle = dlopen(builtPluginPath(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    for (const char* entry : {"patchControl", "getExportModelName", "assignID", "init", "redraw_driver"}) {
        EXPECT_NE(dlsym(handle, entry), nullptr) << entry;
    }
    const char* internals[] = {
        "modelId",
        "waypointCount",
        "creatureSystem",
        "hostCallbacks",
        "_Z11sliderValuei",
        "_Z11buttonStatei",
        "_Z9resetBodyv",
        "_Z10driveFramev",
        "_Z16assembleCreaturev",
        "_ZN14ParticleSystem9eulerStepEv",
        "_ZN14ParticleSystem11addParticleE7Vector3S0_ddidd",
        "_ZN5Force11addParticleEP8Particle",
        "_ZN11SpringForce5applyEv",
        "_ZTV11SpringForce",
        "_ZNK7Vector36lengthEv",
    };
    for (const char* name : internals) {
        dlerror();
        void* found = dlsym(handle, name);
        // Either nothing, or (RTLD_DEFAULT fallback does not apply to a handle)
        // never the plug-in's own copy.
        Dl_info info{};
        if (found != nullptr && dladdr(found, &info) != 0 && info.dli_fname != nullptr) {
            EXPECT_EQ(std::string(info.dli_fname).find("libspring"), std::string::npos)
                << name << " is offered by the plug-in";
        }
    }
}

}  // namespace
