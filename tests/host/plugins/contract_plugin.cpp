// A test plug-in that writes down, as it meets them, what the boundary
// promises a plug-in, one line per entry point call to $CONTRACT_LOG:
//
//   patchControl thread=same
//   getExportModelName thread=same zeros=Z       Z: zero bytes of the buffer
//   assignID thread=same id=ID
//   init thread=same context=C                   C: 1 when an OpenGL context is current
//   redraw thread=same id=ID unused=U mode=render|feedback viewport=X,Y,W,H
//          depth=D func=less|other normalize=N cull=C scissor=S lighting=L
//          kept=K matrix=modelview|other identity=I stacks=M,P,A time=T
//          projection=P0,...,P15
//
// K: whether GL_LIGHT7, which it enables in every frame, was still on (the
// host keeps a plug-in's state between frames). It registers, in init:
//   slider 5 "speed" from 2 down to -2, step 0.5, initial 7 (outside its range)
//   button 5 "clash" (the same id: refused, slider and button share one space)
//   button 6 from a label buffer it overwrites after the call: "copied"
// and reads slider 5 into each redraw line as speed=V.

#include <GL/gl.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "boundary/host_boundary.h"

namespace {

AddSliderFn addSlider = nullptr;
AddButtonFn addButton = nullptr;
GetSliderValueFn sliderValue = nullptr;
GetAnimationTimeFn animationTime = nullptr;
pthread_t firstThread;
bool haveThread = false;

const char* thread()
{
    if (!haveThread) {
        firstThread = pthread_self();
        haveThread = true;
    }
    return pthread_equal(firstThread, pthread_self()) ? "same" : "other";
}

void log(const std::string& line)
{
    if (const char* path = std::getenv("CONTRACT_LOG")) {
        if (std::FILE* file = std::fopen(path, "a")) {
            std::fprintf(file, "%s\n", line.c_str());
            std::fclose(file);
        }
    }
}

int on(GLenum capability) { return glIsEnabled(capability) ? 1 : 0; }

int depth(GLenum which)
{
    GLint value = -1;
    glGetIntegerv(which, &value);
    return value;
}

}  // namespace

extern "C" {

JELLY_ENTRY_POINT void patchControl(AnyHostFn, AddSliderFn slider, AddButtonFn button, AnyHostFn,
                                    GetSliderValueFn value, AnyHostFn, GetButtonStateFn, GetAnimationTimeFn time,
                                    AnyHostFn, AnyHostFn)
{
    addSlider = slider;
    addButton = button;
    sliderValue = value;
    animationTime = time;
    log(std::string("patchControl thread=") + thread());
}

JELLY_ENTRY_POINT void getExportModelName(char* name)
{
    int zeros = 0;
    for (int i = 0; i < JELLY_MODEL_NAME_BYTES; ++i) {
        zeros += name[i] == '\0' ? 1 : 0;
    }
    std::strcpy(name, "contract");
    log(std::string("getExportModelName thread=") + thread() + " zeros=" + std::to_string(zeros));
}

JELLY_ENTRY_POINT void assignID(int id)
{
    log(std::string("assignID thread=") + thread() + " id=" + std::to_string(id));
}

JELLY_ENTRY_POINT bool init(void)
{
    log(std::string("init thread=") + thread() + " context=" + (glGetString(GL_VERSION) != nullptr ? "1" : "0"));
    addSlider(5, "speed", 2.0f, -2.0f, 0.5f, 7.0f);
    addButton(5, "clash", 0);
    char label[] = "copied";
    addButton(6, label, 0);
    std::memset(label, 'x', sizeof label - 1);
    return true;
}

JELLY_ENTRY_POINT void redraw_driver(int id, int unused)
{
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint renderMode = 0;
    glGetIntegerv(GL_RENDER_MODE, &renderMode);
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    GLint matrixMode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &matrixMode);
    GLfloat modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    bool identity = true;
    for (int i = 0; i < 16; ++i) {
        identity = identity && modelview[i] == (i % 5 == 0 ? 1.0f : 0.0f);
    }
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    const int kept = on(GL_LIGHT7);

    char line[1024];
    std::snprintf(line, sizeof line,
                  "redraw thread=%s id=%d unused=%d mode=%s viewport=%d,%d,%d,%d depth=%d func=%s normalize=%d "
                  "cull=%d scissor=%d lighting=%d kept=%d matrix=%s identity=%d stacks=%d,%d,%d time=%.6f "
                  "speed=%g projection=",
                  thread(), id, unused,
                  renderMode == GL_RENDER     ? "render"
                  : renderMode == GL_FEEDBACK ? "feedback"
                                              : "other",
                  viewport[0], viewport[1], viewport[2], viewport[3], on(GL_DEPTH_TEST),
                  func == GL_LESS ? "less" : "other", on(GL_NORMALIZE), on(GL_CULL_FACE), on(GL_SCISSOR_TEST),
                  on(GL_LIGHTING), kept, matrixMode == GL_MODELVIEW ? "modelview" : "other", identity ? 1 : 0,
                  depth(GL_MODELVIEW_STACK_DEPTH), depth(GL_PROJECTION_STACK_DEPTH), depth(GL_ATTRIB_STACK_DEPTH),
                  animationTime(), sliderValue(id, 5));
    std::string text = line;
    for (int i = 0; i < 16; ++i) {
        char number[32];
        std::snprintf(number, sizeof number, i == 0 ? "%.9g" : ",%.9g", static_cast<double>(projection[i]));
        text += number;
    }
    log(text);
    // State of the plug-in's own, left on for the next frame to find.
    glEnable(GL_LIGHT7);
}

}  // extern "C"
