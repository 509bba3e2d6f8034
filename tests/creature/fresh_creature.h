#pragma once
// Builds the creature afresh for one test and takes it down afterwards, so
// tests never see each other's changes. The plug-in itself never destroys it.

#include "creature/assembly.h"
#include "model/model_state.h"
#include "physics/force.h"
#include "physics/particle_system.h"

class FreshCreature {
public:
    FreshCreature() { assembleCreature(); }
    ~FreshCreature()
    {
        for (Force* f : creatureSystem->forces) {
            delete f;
        }
        delete creatureSystem;
        creatureSystem = nullptr;
    }
    FreshCreature(const FreshCreature&) = delete;
    FreshCreature& operator=(const FreshCreature&) = delete;
};
