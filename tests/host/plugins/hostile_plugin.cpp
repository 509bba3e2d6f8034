// A test plug-in that misbehaves in the one way named by $HOSTILE, and
// otherwise draws one box per frame:
//
//   exit, _exit          ends the process with exit(0) / _exit(0) in
//                        redraw_driver of frame $HOSTILE_FRAME (default 3)
//   exit-in-init         exit(0) in init
//   hang                 never returns from redraw_driver of frame $HOSTILE_FRAME
//   name=N               writes an N-byte model name (and its zero) into the buffer
//   unterminated-name    fills the 256-byte name buffer with no zero
//   nan-slider           registers the slider "nanny" with a NaN initial value
//   chatter              writes to its standard output in init and every frame,
//                        through stdio and through write(2)
//   sigint-in-init       raises SIGINT in init, then registers $HOSTILE_CONTROLS
//                        sliders (default 10)
//   init-false           init returns false
//   draw-in-init         calls box and sphere in init
//   push-no-pop          pushes the modelview matrix every frame, never pops it
//   bad-enum             glEnable(GL_TRIANGLES) every frame: GL_INVALID_ENUM
//   nan-box              box with a NaN side every frame
//   nan-matrix           box under a translation by infinity every frame
//
// Each frame it appends "frame N" to $HOSTILE_LOG, when set, before it
// misbehaves, so a test can wait for a frame.

#include <GL/gl.h>
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "boundary/host_boundary.h"
#include "boundary/modeler.h"

namespace {

AddSliderFn addSlider = nullptr;
int frame = 0;

bool mode(const char* name)
{
    const char* chosen = std::getenv("HOSTILE");
    return chosen != nullptr && std::strcmp(chosen, name) == 0;
}

int number(const char* variable, int otherwise)
{
    const char* text = std::getenv(variable);
    return text != nullptr ? std::atoi(text) : otherwise;
}

void logFrame()
{
    if (const char* path = std::getenv("HOSTILE_LOG")) {
        if (std::FILE* log = std::fopen(path, "a")) {
            std::fprintf(log, "frame %d\n", frame);
            std::fclose(log);
        }
    }
}

void chatter(const char* where)
{
    std::printf("plug-in chatter from %s\n", where);
    std::fflush(stdout);
    const char raw[] = "plug-in raw write\n";
    (void)!write(STDOUT_FILENO, raw, sizeof raw - 1);
}

}  // namespace

extern "C" {

JELLY_ENTRY_POINT void patchControl(AnyHostFn, AddSliderFn slider, AddButtonFn, AnyHostFn, GetSliderValueFn, AnyHostFn,
                                    GetButtonStateFn, GetAnimationTimeFn, AnyHostFn, AnyHostFn)
{
    addSlider = slider;
}

JELLY_ENTRY_POINT void getExportModelName(char* name)
{
    const char* chosen = std::getenv("HOSTILE");
    if (chosen != nullptr && std::strncmp(chosen, "name=", 5) == 0) {
        const int length = std::atoi(chosen + 5);
        // Byte by byte, front to back, as a plug-in's own loop overruns: the
        // first byte past the buffer is the one that faults. (memset would
        // let a sanitizer check the whole range first, and stop the host
        // over memory the plug-in never reached.)
        volatile char* out = name;
        for (int i = 0; i < length; ++i) {
            out[i] = 'n';
        }
        out[length] = '\0';
    } else if (mode("unterminated-name")) {
        std::memset(name, 'u', 256);
    } else {
        std::strcpy(name, "hostile");
    }
}

JELLY_ENTRY_POINT void assignID(int) {}

JELLY_ENTRY_POINT bool init(void)
{
    if (mode("exit-in-init")) {
        std::exit(0);
    }
    if (mode("nan-slider")) {
        addSlider(1, "nanny", 0.0f, 1.0f, 0.1f, std::nanf(""));
    }
    if (mode("chatter")) {
        chatter("init");
    }
    if (mode("draw-in-init")) {
        box(1.0, 1.0, 1.0);
        sphere(1.0);
    }
    if (mode("init-false")) {
        return false;
    }
    if (mode("sigint-in-init")) {
        raise(SIGINT);
        const int count = number("HOSTILE_CONTROLS", 10);
        for (int id = 0; id < count; ++id) {
            addSlider(id, ("s" + std::to_string(id)).c_str(), 0.0f, 1.0f, 0.1f, 0.5f);
        }
    }
    return true;
}

JELLY_ENTRY_POINT void redraw_driver(int, int)
{
    logFrame();
    if (frame == number("HOSTILE_FRAME", 3)) {
        if (mode("exit")) {
            std::exit(0);
        }
        if (mode("_exit")) {
            _exit(0);
        }
        if (mode("hang")) {
            for (;;) {
                sleep(1);
            }
        }
    }
    if (mode("chatter")) {
        chatter("redraw_driver");
    }
    if (mode("push-no-pop")) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
    }
    if (mode("bad-enum")) {
        glEnable(GL_TRIANGLES);
    }
    if (mode("nan-box")) {
        box(std::nan(""), 0.25, 1.0);
    }
    if (mode("nan-matrix")) {
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glTranslated(HUGE_VAL, 0.0, 0.0);
        box(0.5, 0.25, 1.0);
        glPopMatrix();
    }
    box(0.5, 0.25, 1.0);
    ++frame;
}

}  // extern "C"
