#pragma once
#include "force.h"

// Two positions in a spring's own `particles` list (not the system's).
struct IndexPair {
    int first;
    int second;
};

// Damped springs over index pairs, all sharing one set of constants.
class SpringForce : public Force {
public:
    SpringForce(ParticleSystem* system, double damping, double stiffness, double restLength);

    // Unchecked: the caller adds pairs only for positions it has filled.
    void addPair(int first, int second);
    void apply() override;

    double damping;
    double stiffness;
    double restLength;
    SmallList<IndexPair, 1> pairs;  // one pair, the common case, needs no heap

private:
    bool inRange(int position) const;  // a position in `particles`
};
