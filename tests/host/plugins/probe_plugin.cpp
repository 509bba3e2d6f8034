// A test plug-in that shows what the host hands it. It registers two sliders
// and a button; in init it opens "temp.txt" in its working folder, when
// there is one, and holds it open for good, as a model keeps its data file;
// and on every frame:
//   - appends one line to the file named by $PROBE_LOG (when set):
//       frame id=ID time=T alpha=A beta=B go=G
//   - clears the picture to (alpha / 10, (beta + 1) / 2, go), so pictures
//     show the control values too;
//   - unless go is held, draws box(0.5, 0.25, 1) at the scene's origin and
//     two "eyes" (white cylinder, normal pupil) at (alpha, beta, -20) and
//     (alpha + 1, beta, -20), so the host's trace of the drawing calls can be
//     checked against known calls and positions; with go held it draws no
//     primitive at all;
//   - appends one line to the file named by $PROBE_GL_LOG (when set): the
//     OpenGL state it found (scissor test, viewport, depth test, whether the
//     modelview is the identity, the projection's diagonal, the scissor box
//     and the clear colour) and how many samples its primitives passed,
//     which is 0 when they drew nothing:
//       state scissor=S viewport=X,Y,W,H depth=D identity=I projection=A,B,C,D
//       box=X,Y,W,H clear=R,G,B,A samples=N

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>

#include "boundary/host_boundary.h"
#include "boundary/modeler.h"

namespace {

AddSliderFn addSlider = nullptr;
AddButtonFn addButton = nullptr;
GetSliderValueFn sliderValue = nullptr;
GetButtonStateFn buttonState = nullptr;
GetAnimationTimeFn animationTime = nullptr;
int assignedId = -1;
std::FILE* dataFile = nullptr;  // held open from init on

void drawEye(double x, double y, double z)
{
    glPushMatrix();
    glTranslated(x, y, z);
    diffuse_color(1, 1, 1);
    cylinder(0.05, 0.2, 0.2);
    diffuse_color(0, 0, 0);
    sphere(0.08);
    glPopMatrix();
}

// The state redraw_driver was handed, as one line's words.
void logState(std::FILE* log)
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLfloat modelview[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    GLfloat projection[16] = {};
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    bool identity = true;
    for (int i = 0; i < 16; ++i) {
        identity = identity && modelview[i] == (i % 5 == 0 ? 1.0f : 0.0f);
    }
    GLint box[4] = {};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    std::fprintf(log, "state scissor=%d viewport=%d,%d,%d,%d depth=%d identity=%d projection=%g,%g,%g,%g",
                 glIsEnabled(GL_SCISSOR_TEST) ? 1 : 0, viewport[0], viewport[1], viewport[2], viewport[3],
                 glIsEnabled(GL_DEPTH_TEST) ? 1 : 0, identity ? 1 : 0, projection[0], projection[5], projection[10],
                 projection[15]);
    std::fprintf(log, " box=%d,%d,%d,%d clear=%g,%g,%g,%g", box[0], box[1], box[2], box[3], clear[0], clear[1],
                 clear[2], clear[3]);
}

}  // namespace

extern "C" {

JELLY_ENTRY_POINT void patchControl(AnyHostFn, AddSliderFn slider, AddButtonFn button, AnyHostFn,
                                    GetSliderValueFn value, AnyHostFn, GetButtonStateFn state, GetAnimationTimeFn time,
                                    AnyHostFn, AnyHostFn)
{
    addSlider = slider;
    addButton = button;
    sliderValue = value;
    buttonState = state;
    animationTime = time;
}

JELLY_ENTRY_POINT void getExportModelName(char* name)
{
    const char text[] = "probe";
    for (unsigned i = 0; i < sizeof text; ++i) {
        name[i] = text[i];
    }
}

JELLY_ENTRY_POINT void assignID(int id) { assignedId = id; }

JELLY_ENTRY_POINT bool init(void)
{
    dataFile = std::fopen("temp.txt", "r");
    addSlider(3, "alpha", 0.0f, 10.0f, 0.5f, 2.0f);
    addSlider(8, "beta gamma", -1.0f, 1.0f, 0.01f, 0.0f);
    addButton(4, "go", 0);
    return true;
}

JELLY_ENTRY_POINT void redraw_driver(int id, int)
{
    const double t = animationTime();
    const double alpha = sliderValue(id, 3);
    const double beta = sliderValue(id, 8);
    const bool go = buttonState(id, 4);
    if (const char* path = std::getenv("PROBE_LOG")) {
        if (std::FILE* log = std::fopen(path, "a")) {
            std::fprintf(log, "frame id=%d assigned=%d time=%.6f alpha=%g beta=%g go=%d\n", id, assignedId, t, alpha,
                         beta, go ? 1 : 0);
            std::fclose(log);
        }
    }
    std::FILE* glLog = nullptr;
    if (const char* path = std::getenv("PROBE_GL_LOG")) {
        glLog = std::fopen(path, "a");
    }
    if (glLog != nullptr) {
        logState(glLog);
    }
    glClearColor(static_cast<float>(alpha / 10.0), static_cast<float>((beta + 1.0) / 2.0), go ? 1.0f : 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    GLuint query = 0;
    if (glLog != nullptr) {
        glGenQueries(1, &query);
        glBeginQuery(GL_SAMPLES_PASSED, query);
    }
    if (!go) {
        box(0.5, 0.25, 1.0);
        drawEye(alpha, beta, -20.0);
        drawEye(alpha + 1.0, beta, -20.0);
    }
    if (glLog != nullptr) {
        glEndQuery(GL_SAMPLES_PASSED);
        GLuint samples = 0;
        glGetQueryObjectuiv(query, GL_QUERY_RESULT, &samples);
        glDeleteQueries(1, &query);
        std::fprintf(glLog, " samples=%u\n", samples);
        std::fclose(glLog);
    }
}

}  // extern "C"
