/*
 * Runs the model's real start-up and repaint code inside the test process, with the scripted host
 * supplying slider values, button states and the clock. The model lives in globals, so SetUp and
 * TearDown discard what the previous run left there. After SetUp a test calls startModel, then
 * sets the host script and calls frame directly or through editFrames, play or saveAt. stateHash
 * condenses the resulting globals into one number for comparing runs.
 */
#include "tests/support/model_fixture.h"
#include "tests/support/hash_mix.h"

#include <GL/gl.h>

#include <cstring>

#include "animation/frame_driver.h"
#include "animation/hop_launch.h"
#include "animation/waypoints.h"
#include "creature/assembly.h"
#include "model/controls.h"
#include "model/host_callbacks.h"
#include "model/model_state.h"
#include "physics/force.h"
#include "physics/particle_system.h"
#include "physics/uniform_force.h"
#include "tests/support/model_contract.h"
#include "tests/support/scenarios.h"

namespace {

// The model is made once per loaded plug-in and never freed; a test binary
// runs it many times, so it frees the previous one itself.
void discardModel()
{
    // The pointers are nulled after release, so calling this again, as TearDown followed by the
    // next SetUp does, finds nothing left to free.
    if (creatureSystem != nullptr) {
        for (Force* f : creatureSystem->forces) {
            delete f;
        }
        delete creatureSystem;
        creatureSystem = nullptr;
    }
    if (waypointFile != nullptr) {
        std::fclose(waypointFile);
        waypointFile = nullptr;
    }
}

// Goes component by component, so padding never enters the hash. Bytes are compared, not values:
// 0.0 and -0.0 hash differently.
void mixVector(std::uint64_t& h, const Vector3& v)
{
    mix(h, v.x);
    mix(h, v.y);
    mix(h, v.z);
}

}  // namespace

void ModelTest::SetUp()
{
    GlTest::SetUp();
    freshModel();
}

void ModelTest::freshModel()
{
    discardModel();
    restoreLoadValues();
    resetHostScript();
    // Drops the old directory before the new one is constructed; the assignment alone would
    // construct the new one first.
    dir_.reset();
    dir_ = std::make_unique<ScopedTempDir>();
}

void ModelTest::TearDown()
{
    discardModel();
    dir_.reset();
}

void ModelTest::startModel()
{
    const ScriptedCallbacks c = scriptedCallbacks();
    // Filled by position, so this order must match the fields of HostCallbacks.
    hostCallbacks = HostCallbacks{c.unused1, c.addSlider,      c.addButton,        c.unused4, c.getSliderValue,
                                  c.unused6, c.getButtonState, c.getAnimationTime, c.unused9, c.unused10};
    registerControls();
    openWaypointFile();
    assembleCreature();
}

void ModelTest::startModel(const std::string& fileText)
{
    // Must come before startModel, which opens the file.
    writeTextFile(kWaypointFileName, fileText);
    startModel();
}

void ModelTest::reloadModel()
{
    discardModel();
    restoreLoadValues();
    // Only the panel is cleared: the script's time and the working directory carry over.
    HostScript& script = hostScript();
    script.registeredSliders.clear();
    script.registeredButtons.clear();
    script.buttons.clear();
    startModel();
}

void ModelTest::frame() { driveFrame(); }

void ModelTest::editFrames(int count)
{
    for (int i = 0; i < count; ++i) {
        frame();
    }
}

void ModelTest::play(int count, double step)
{
    for (int i = 0; i < count; ++i) {
        // Advancing the clock first is what makes a repaint simulate: the default step, about
        // 0.0167, is well above kSimulateThreshold, 0.0001.
        host().time += step;
        frame();
    }
}

void ModelTest::saveAt(double x, double y, double z)
{
    host().set(contract::kStartX, x);
    host().set(contract::kStartY, y);
    host().set(contract::kStartZ, z);
    host().press(contract::kSaveButton);
    frame();
    host().release(contract::kSaveButton);
    frame();
}

void ModelTest::saveTypicalRun()
{
    for (const SliderPlace& p : {kRunA, kRunB, kRunC}) {
        saveAt(p.x, p.y, p.z);
    }
}

// Needs a started model, as does stateHash: creatureSystem is not checked for null.
Particle& ModelTest::particle(int index) { return *creatureSystem->particles[index]; }

UniformForce* ModelTest::push() { return hopPushForce(); }

std::uint64_t ModelTest::stateHash()
{
    std::uint64_t h = kHashStart;
    for (const Particle* p : creatureSystem->particles) {
        mixVector(h, p->position);
        mixVector(h, p->velocity);
        mix(h, p->marker);
    }
    for (const Force* f : creatureSystem->forces) {
        mix(h, f->enabled);
    }
    if (const UniformForce* f = hopPushForce()) {
        mixVector(h, f->acceleration);
    }
    mix(h, hopIndex);
    mixVector(h, hopStart);
    mixVector(h, hopEnd);
    mixVector(h, hopMidpoint);
    mix(h, hopPending);
    mix(h, simulating);
    mix(h, offPlatform);
    // The countdown only counts while it runs; a fresh one is set on leaving.
    if (offPlatform) {
        mix(h, hoverCountdown);
    }
    mix(h, eyeState);
    mix(h, creatureSystem->time);
    return h;
}

Vector3 sceneOfBodyPoint(const Vector3& p)
{
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    Vector3 out;
    for (int i = 0; i < 3; ++i) {
        // OpenGL stores columns one after another, so m[i + 12] is the translation. There is no
        // division by w, so the matrix must be affine. With a pure translation of (0, 0, -20), the
        // point (1, 2, 3) becomes (1, 2, -17).
        out[i] = double(m[i]) * p.x + double(m[i + 4]) * p.y + double(m[i + 8]) * p.z + double(m[i + 12]);
    }
    return out;
}
