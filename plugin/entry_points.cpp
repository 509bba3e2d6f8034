// The five entry points a host finds by name. Each keeps C++ exceptions on this
// side of the boundary: the model reports nothing, so a failure ends quietly.

#include <cstring>

#include "animation/frame_driver.h"
#include "animation/waypoints.h"
#include "boundary/host_boundary.h"
#include "creature/assembly.h"
#include "model/controls.h"
#include "model/host_callbacks.h"
#include "model/model_state.h"

namespace {

// init has run (or at least started): a second call must not register the
// controls, open the file or build the creature again.
bool initStarted = false;

template <class Body>
void withoutEscapingExceptions(Body body) noexcept
{
    try {
        body();
    } catch (...) {}
}

}  // namespace

extern "C" {

void patchControl(AnyHostFn p1, AddSliderFn p2, AddButtonFn p3, AnyHostFn p4, GetSliderValueFn p5, AnyHostFn p6,
                  GetButtonStateFn p7, GetAnimationTimeFn p8, AnyHostFn p9, AnyHostFn p10)
{
    hostCallbacks = HostCallbacks{p1, p2, p3, p4, p5, p6, p7, p8, p9, p10};
}

void getExportModelName(char* name) { std::strcpy(name, "spring"); }

void assignID(int id) { modelId = id; }

bool init(void)
{
    if (initStarted) {
        return true;
    }
    initStarted = true;
    withoutEscapingExceptions([] {
        registerControls();
        openWaypointFile();
        assembleCreature();
    });
    return true;
}

void redraw_driver(int id, int /*unused*/)
{
    modelId = id;
    // Without a creature (init not run yet, or its assembly failed) there is nothing to draw.
    if (creatureSystem == nullptr) {
        return;
    }
    withoutEscapingExceptions(driveFrame);
}

}  // extern "C"
