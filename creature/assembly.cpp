/*
 * Builds the creature as one particle system of masses joined by damped springs, and returns it to
 * its rest shape. Assembly creates the springs, then adds particles and attaches each spring once
 * both its ends exist; gravity goes in last. Other code finds particles and forces by list index,
 * so the order of insertion must agree with the constants in body_tables.h. Reset and axis
 * placement move the existing particles through the shared creatureSystem, so assembly must have
 * run first.
 */
#include "creature/assembly.h"

#include <array>

#include "creature/body_tables.h"
#include "model/model_state.h"
#include "physics/gravity_force.h"
#include "physics/particle_system.h"
#include "physics/spring_force.h"

namespace {

constexpr double kEdgeDamping = 0.25;
constexpr double kAxisDamping = 0.1;
constexpr double kStiffness = 0.6;
constexpr double kShortRestLength = 1.0;
constexpr double kLongAxisRestLength = 1.4510592;
constexpr double kShellContactDistance = 0.9;
constexpr double kAxisContactDistance = 0.1;
constexpr double kMass = 1.0;
constexpr int kTag = -1;
constexpr double kSpareValue = 0.0;

constexpr int kAxisCount = 6;

// Axis particle 13 + i sits on coordinate axis kAxes[i].axis, on the side kAxes[i].sign.
struct AxisPlacement {
    int axis;  // 0 x, 1 y, 2 z
    double sign;
};
// Row order must match kAnchorGroups and the kAxis... indices: row 2 is +x, hence particle 15,
// anchored to sidePosX.
constexpr AxisPlacement kAxes[kAxisCount] = {{1, 1.0}, {1, -1.0}, {0, 1.0}, {0, -1.0}, {2, 1.0}, {2, -1.0}};

// The anchor group of axis particle 13 + i.
const int* const kAnchorGroups[kAxisCount] = {topRing, bottomRing, sidePosX, sideNegX, sidePosZ, sideNegZ};

Vector3 axisPosition(const Vector3& core, int i)
{
    Vector3 p = core;
    p[kAxes[i].axis] += kAxes[i].sign * axisDistance;
    return p;
}

// Both particles must already be in the system. The order of calls sets the force's index.
void addSpringOver(ParticleSystem& system, SpringForce* spring, int first, int second)
{
    spring->addParticle(system.particles[first]);
    spring->addParticle(system.particles[second]);
    spring->addPair(0, 1);
    system.addForce(spring);
}

}  // namespace

void assembleCreature()
{
    // The order of creation below fixes every particle's and force's index role.
    auto* system = new ParticleSystem(0.0);
    auto* gravity = new GravityForce(system);

    std::array<SpringForce*, kSpringCount> springs{};
    for (int i = 0; i < kEdgeAndSpokeSpringCount; ++i) {
        // The spokes start at this rest length, but shell edges start slightly longer: particles 0
        // and 1 are 2 * 0.5257 = 1.0515 apart.
        springs[i] = new SpringForce(system, kEdgeDamping, kStiffness, kShortRestLength);
    }
    for (int i = 0; i < kAxisCount; ++i) {
        // For i = 2 the slots are 50 to 53, the springs of particle 15; long ones come first, as
        // in the anchor groups.
        const int slot = kFirstAxisSpring + kGroupSize * i;
        springs[slot] = new SpringForce(system, kAxisDamping, kStiffness, kLongAxisRestLength);
        springs[slot + 1] = new SpringForce(system, kAxisDamping, kStiffness, kLongAxisRestLength);
        springs[slot + 2] = new SpringForce(system, kAxisDamping, kStiffness, kShortRestLength);
        springs[slot + 3] = new SpringForce(system, kAxisDamping, kStiffness, kShortRestLength);
    }

    const Vector3 still(0.0, 0.0, 0.0);
    for (int i = 0; i <= kInnerCentre; ++i) {
        system->addParticle(restPositions[i], still, kMass, kTag, kSpareValue, kShellContactDistance);
    }
    for (int i = 0; i < kEdgeAndSpokeSpringCount; ++i) {
        addSpringOver(*system, springs[i], springEdges[i][0], springEdges[i][1]);
    }
    for (int i = 0; i < kAxisCount; ++i) {
        const int axisParticle = kAxisPosY + i;
        system->addParticle(axisPosition(still, i), still, kMass, kTag, kSpareValue, kAxisContactDistance);
        for (int j = 0; j < kGroupSize; ++j) {
            // The shell particle first, the axis particle second.
            addSpringOver(*system, springs[kFirstAxisSpring + kGroupSize * i + j], kAnchorGroups[i][j], axisParticle);
        }
    }
    // The core becomes particle 19 and gets no spring here.
    system->addParticle(still, still, kMass, kTag, kSpareValue, kAxisContactDistance);

    for (int i = 0; i < kCreatureParticleCount; ++i) {
        gravity->addParticle(system->particles[i]);
    }
    // Added after the 66 springs, gravity lands at index 66, kGravityForce.
    system->addForce(gravity);
    gravity->enabled = false;

    // Published only once complete, so no frame ever sees a half-built body.
    creatureSystem = system;
}

void resetBody()
{
    std::vector<Particle*>& particles = creatureSystem->particles;
    for (int i = 0; i <= kInnerCentre; ++i) {
        particles[i]->position = restPositions[i];
    }
    for (int i = 0; i < kCreatureParticleCount; ++i) {
        particles[i]->velocity = Vector3(0.0, 0.0, 0.0);
    }
    // The core must be back at the origin before placeAxisCross, which measures from it.
    particles[kCore]->position = Vector3(0.0, 0.0, 0.0);
    placeAxisCross();
}

// Changes positions only; velocities stay as they are.
void placeAxisCross()
{
    std::vector<Particle*>& particles = creatureSystem->particles;
    const Vector3 core = particles[kCore]->position;
    for (int i = 0; i < kAxisCount; ++i) {
        particles[kAxisPosY + i]->position = axisPosition(core, i);
    }
}
