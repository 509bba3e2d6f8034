// A test plug-in of known cost, for --stats. It registers one slider,
// "keep KiB" (id 1, 0 to 1024, step 1, default 0); it draws nothing, and on
// every frame:
//   - makes exactly kGlCallsPerFrame OpenGL calls, none of which changes
//     the state, from GL 1.0 to 2.0 (so that the host's count of each
//     family is held to an exact figure);
//   - allocates "keep KiB" KiB, touches every byte and keeps it for good,
//     so that the heap it holds grows by that much a frame.
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "boundary/host_boundary.h"

namespace {

// The test reads it from here: "GL calls per frame: median 10, worst 10".
constexpr int kGlCallsPerFrame = 10;
static_assert(kGlCallsPerFrame == 10, "the count of the calls in makeGlCalls");

GetSliderValueFn sliderValue = nullptr;
AddSliderFn addSlider = nullptr;
// Let go of when the plug-in is unloaded, so that a leak checker sees none.
struct KeptBlocks {
    std::vector<void*> blocks;
    KeptBlocks() = default;
    KeptBlocks(const KeptBlocks&) = delete;
    KeptBlocks& operator=(const KeptBlocks&) = delete;
    ~KeptBlocks()
    {
        for (void* block : blocks) {
            std::free(block);
        }
    }
};
KeptBlocks kept;

void makeGlCalls()
{
    glMatrixMode(GL_MODELVIEW);      // 1.0
    glPushMatrix();                  // 1.0
    glTranslatef(0, 0, 0);           // 1.0
    glPopMatrix();                   // 1.0
    (void)glIsEnabled(GL_LIGHTING);  // 1.0
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);  // 1.0
    glActiveTexture(GL_TEXTURE0);                 // 1.3
    (void)glIsBuffer(0);                          // 1.5
    glUseProgram(static_cast<GLuint>(program));   // 2.0
    (void)glIsProgram(0);                         // 2.0
}

}  // namespace

extern "C" {

JELLY_ENTRY_POINT void patchControl(AnyHostFn, AddSliderFn slider, AddButtonFn, AnyHostFn, GetSliderValueFn value,
                                    AnyHostFn, GetButtonStateFn, GetAnimationTimeFn, AnyHostFn, AnyHostFn)
{
    addSlider = slider;
    sliderValue = value;
}

JELLY_ENTRY_POINT void getExportModelName(char* name) { std::strcpy(name, "cost"); }

JELLY_ENTRY_POINT void assignID(int) {}

JELLY_ENTRY_POINT bool init(void)
{
    addSlider(1, "keep KiB", 0.0f, 1024.0f, 1.0f, 0.0f);
    kept.blocks.reserve(100000);  // the list's own growth stays out of the frames
    return true;
}

JELLY_ENTRY_POINT void redraw_driver(int id, int)
{
    makeGlCalls();
    const auto bytes = static_cast<std::size_t>(sliderValue(id, 1)) * 1024;
    if (bytes > 0) {
        void* block = std::malloc(bytes);
        if (block != nullptr) {
            std::memset(block, 1, bytes);
            kept.blocks.push_back(block);
        }
    }
}

}  // extern "C"
