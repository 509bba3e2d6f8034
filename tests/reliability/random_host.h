#pragma once
// Random host behaviour from a fixed seed, one repaint at a time: what a host,
// and a user at its control panel, might do between two calls of
// redraw_driver. The same seed gives the same behaviour on every run.
//
// The behaviour comes in spells. While the user edits, the host's clock
// mostly stands still (sometimes it creeps by no more than the simulate
// threshold, or goes back), sliders move often and the buttons are pressed
// and released. While the animation plays, the clock mostly advances by
// 1/60 s, with the odd step of 0, of no more than the threshold, backwards,
// or huge (none at all in some spells, so that runs last long enough to hop
// from waypoint to waypoint). In every frame the host may change the model
// id, and now and then it reloads the plug-in.

#include <cstdint>

#include "tests/support/scripted_host.h"

struct RandomHostOptions {
    bool saves = true;              // "save" is pressed and released
    bool reloads = true;            // the plug-in is now and then loaded afresh
    bool slidersOutOfRange = true;  // slider values outside their ranges, near and far
    bool nonFiniteSliders = true;   // nan, inf and -inf among the slider values
    bool hugeTimeSteps = true;      // steps of 10 s to 10^9 s
};

// What the host does besides changing its script.
struct HostFrame {
    bool reload = false;  // load the plug-in afresh (with a fresh panel) before this frame
    int modelId = 1;      // the id this frame's redraw_driver is called with
};

class RandomHost {
public:
    RandomHost(std::uint64_t seed, RandomHostOptions options);

    // Changes the script for the next repaint and says what else the host does.
    HostFrame next(HostScript& script);

private:
    double uniform();  // in [0, 1)
    double uniform(double low, double high);
    bool chance(double probability);
    void stepTime(HostScript& script);
    void moveSlider(HostScript& script);

    std::uint64_t state_;
    RandomHostOptions options_;
    bool playing_ = false;
    int spellLeft_ = 0;
    bool spellStarts_ = false;
    double oddStepChance_ = 0.0;  // of a step other than 1/60 s, for the playing spell
    int modelId_ = 1;
};
