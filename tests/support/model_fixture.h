#pragma once
// The model linked into the test binary and driven frame by frame through its
// real frame (driveFrame) by the scripted host, in the shared headless OpenGL
// context and in a fresh temporary working directory. Every test gets the
// model as freshly loaded: all globals at their load values, a new creature.

#include <cstdint>
#include <memory>
#include <string>

#include "physics/particle.h"
#include "physics/vector3.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/scripted_host.h"
#include "tests/support/temp_dir.h"

class UniformForce;

class ModelTest : public GlTest {
public:
    static Particle& particle(int index);
    static UniformForce* push();

    // A hash of everything that decides what later frames do: every
    // particle's position, velocity and marker, every force's switch, the
    // push's acceleration, the hop and hover state.
    static std::uint64_t stateHash();

    static constexpr double kFrame = 1.0 / 60.0;

    // Throws the model away and gives the test a freshly loaded one, a fresh
    // host script and a fresh working directory, as SetUp does.
    void freshModel();

    // What a host's patchControl and init do: the callbacks handed over, the
    // controls registered, "temp.txt" opened, the creature assembled. With
    // fileText, "temp.txt" is written with it first; otherwise it is missing.
    void startModel();
    void startModel(const std::string& fileText);

    // What a host does when it unloads the plug-in and loads it again: the
    // model back at its load values, a fresh control panel (every slider at
    // its initial value, the buttons released), then patchControl and init,
    // in the same working directory and with "temp.txt" as it now is.
    void reloadModel();

    HostScript& host() { return hostScript(); }

    // One repaint at the host's current time.
    void frame();
    // Repaints with the host's clock standing still.
    void editFrames(int count);
    // Repaints, the host's clock advancing by step before each.
    void play(int count, double step = kFrame);

    // Places the creature with the "start" sliders and presses "save" for one
    // editing frame, then releases it for one.
    void saveAt(double x, double y, double z);
    // saveAt each waypoint of the typical run (scenarios.h), A, B and C.
    void saveTypicalRun();

protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::unique_ptr<ScopedTempDir> dir_;
};

// A body-frame point seen through the modelview matrix now current in OpenGL.
Vector3 sceneOfBodyPoint(const Vector3& p);
