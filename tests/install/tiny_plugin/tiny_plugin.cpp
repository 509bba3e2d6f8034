// The smallest model: one slider, and a box of its colour drawn every frame.

#include <GL/gl.h>

#include <cstring>

#include "boundary/host_boundary.h"
#include "boundary/modeler.h"

// The version object from C++: outside any namespace, so that the header's
// declaration gives it C and external linkage.
JELLY_DEFINE_BOUNDARY_VERSION;

namespace {

AddSliderFn addSlider = nullptr;
GetSliderValueFn sliderValue = nullptr;
int modelId = 0;

}  // namespace

extern "C" {

void patchControl(AnyHostFn, AddSliderFn p2, AddButtonFn, AnyHostFn, GetSliderValueFn p5, AnyHostFn, GetButtonStateFn,
                  GetAnimationTimeFn, AnyHostFn, AnyHostFn)
{
    addSlider = p2;
    sliderValue = p5;
}

void getExportModelName(char* name) { std::strcpy(name, "tiny"); }

void assignID(int id) { modelId = id; }

bool init(void)
{
    // The id 1 is the one redraw_driver reads back through sliderValue.
    addSlider(1, "red", 0.0f, 1.0f, 0.01f, 1.0f);
    return true;
}

void redraw_driver(int id, int)
{
    modelId = id;
    // Loading the identity drops whatever the matrix held, so the box stands ten units down the
    // eye's own negative z axis.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(-1.0, -1.0, -10.0);
    diffuse_color(sliderValue(modelId, 1), 0.0, 0.0);
    box(2.0, 2.0, 2.0);
}

}  // extern "C"
