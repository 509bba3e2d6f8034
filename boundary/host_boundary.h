#ifndef JELLY_PLUGIN_HOST_BOUNDARY_H
#define JELLY_PLUGIN_HOST_BOUNDARY_H
/*
 * The boundary between a modeler host and a model plug-in: a plain C ABI.
 *
 * A plug-in is a shared library that defines the five entry points below
 * with these plain names (C linkage). The host loads it with
 * dlopen(RTLD_NOW | RTLD_LOCAL), after its drawing library libmodeler.so
 * (boundary/modeler.h) has been loaded RTLD_GLOBAL, and finds the entry
 * points with dlsym; a library that lacks one is refused (exit 2).
 *
 * Threads. Every entry point is called on one thread, the host's drawing
 * thread, never two at once. The callbacks may be called only from inside
 * an entry point, on that thread; they are not reentrant and not thread-safe.
 * No entry point reports errors, and none may let a C++ exception or a
 * longjmp out.
 *
 * Entry points, in the order the host calls them:
 *
 *   1. patchControl(c1, ..., c10)   once, first. Hands over the ten host
 *        callbacks (below); they stay valid until the library is unloaded.
 *        Keep them; call none of them here.
 *   2. getExportModelName(name)     once, after patchControl. name points to
 *        JELLY_MODEL_NAME_BYTES (256) zero-filled bytes the host owns, valid
 *        for this call only. Write the model's display name and its
 *        terminating zero, at most JELLY_MODEL_NAME_BYTES bytes in all. A
 *        name written past the buffer, or left without its zero, refuses the
 *        plug-in: the host stops with exit status 2 before init.
 *   3. assignID(id)                 once, after getExportModelName: the model
 *        id the plug-in passes back on every control read (the host gives 1).
 *   4. init()                       once, after assignID, with the host's
 *        OpenGL context current. Registers the controls (only here) and
 *        builds the model; returns true when the model can be drawn. When it
 *        returns false the host draws no frame and stops with exit status 2.
 *        Draw nothing here: a drawing primitive called outside redraw_driver
 *        draws into no frame, and the host warns once.
 *   5. redraw_driver(id, unused)    once per frame, after init, with the
 *        host's OpenGL context current; id is the assigned model id, unused is
 *        0. Draws one frame. Before the first frame the host may call it once
 *        more, with glRenderMode(GL_FEEDBACK), to measure the scene for its
 *        fitted view: that repaint ticks no clock and shows nothing; draw the
 *        same way.
 *
 * The OpenGL state at every redraw_driver (a compatibility context):
 *   - the viewport set to the picture's area, colour and depth cleared;
 *   - GL_DEPTH_TEST on with glDepthFunc(GL_LESS), GL_NORMALIZE on,
 *     GL_CULL_FACE off, GL_SCISSOR_TEST off;
 *   - the camera in the projection matrix (glLoadMatrixd), an identity
 *     modelview, and GL_MODELVIEW the matrix mode;
 *   - lighting never touched by the host: a plug-in that wants shading
 *     enables GL_LIGHTING and its lights itself, else it draws flat colour.
 *     State the plug-in sets (lights, materials, enables) stays set into the
 *     next frame.
 * The plug-in may change the modelview matrix and leave it changed. It must
 * leave the matrix stacks and the attribute stacks as deep as it found them,
 * the framebuffer binding and the pixel pack state as they were, and no
 * OpenGL error pending: the host checks glGetError after every frame and
 * warns once for each error it finds.
 *
 * Callbacks, by argument position of patchControl:
 *   2 addSlider(id, label, min, max, step, initial)
 *   3 addButton(id, label, zero)
 *        Register a control, in init only (a registration elsewhere is
 *        taken, with a warning). Sliders and buttons share one id space: any
 *        int, each used once (a second control with a used id is refused
 *        with a warning; the first stands). label is a zero-terminated
 *        string the host copies during the call; a null label is taken as
 *        "" with a warning. min, max and initial are taken as they are: a
 *        range given max first works either way round, an initial value
 *        outside the range stands until the user moves the slider, a value
 *        that is not finite is warned about (the slider then starts at the
 *        low end). step is a hint for the panel's slider only: values are
 *        not rounded to it. zero is reserved: pass 0.
 *   5 getSliderValue(modelId, controlId)   the slider's current value.
 *   7 getButtonState(modelId, controlId)   true while the button is held
 *        pressed (by the user or the host's session).
 *        Both take the assigned model id; a read of an id nobody registered,
 *        or of the other kind, answers 0 (false) with a warning.
 *   8 getAnimationTime()   the host's animation time in seconds, the same
 *        for the whole frame: constant while its animation stands still,
 *        growing by one fixed step a frame while it plays, 0 again after a
 *        rewind.
 *   1, 4, 6, 9, 10   reserved: never call them (a call is reported and the
 *        run ends with exit status 3).
 *
 * Versions: JELLY_BOUNDARY_VERSION_MAJOR.MINOR. Before 1.0 a plug-in built
 * against one minor version works with hosts of that minor version only;
 * from 1.0 on, with hosts of the same major version.
 */

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

/* The boundary's version. */
#define JELLY_BOUNDARY_VERSION_MAJOR 0
#define JELLY_BOUNDARY_VERSION_MINOR 5

/* The size of the buffer a host hands to getExportModelName. */
#define JELLY_MODEL_NAME_BYTES 256

typedef void (*AnyHostFn)(void);
typedef void (*AddSliderFn)(int id, const char* label, float min, float max, float step, float initial);
typedef void (*AddButtonFn)(int id, const char* label, int zero);
/* The control's current value, read by model id and control id. */
typedef double (*GetSliderValueFn)(int modelId, int controlId);
/* true while the button counts as pressed. */
typedef bool (*GetButtonStateFn)(int modelId, int controlId);
/* Constant while the host's animation stands still, growing while it plays. */
typedef double (*GetAnimationTimeFn)(void);

typedef void (*PatchControlFn)(AnyHostFn, AddSliderFn, AddButtonFn, AnyHostFn, GetSliderValueFn, AnyHostFn,
                               GetButtonStateFn, GetAnimationTimeFn, AnyHostFn, AnyHostFn);
typedef void (*GetExportModelNameFn)(char* name);
typedef void (*AssignIdFn)(int id);
typedef bool (*InitFn)(void);
typedef void (*RedrawDriverFn)(int id, int unused);

#if defined(JELLY_BUILDING_PLUGIN)
#define JELLY_ENTRY_POINT __attribute__((visibility("default")))
#else
#define JELLY_ENTRY_POINT
#endif

JELLY_ENTRY_POINT void patchControl(AnyHostFn, AddSliderFn, AddButtonFn, AnyHostFn, GetSliderValueFn, AnyHostFn,
                                    GetButtonStateFn, GetAnimationTimeFn, AnyHostFn, AnyHostFn);
JELLY_ENTRY_POINT void getExportModelName(char* name);
JELLY_ENTRY_POINT void assignID(int id);
JELLY_ENTRY_POINT bool init(void);
JELLY_ENTRY_POINT void redraw_driver(int id, int unused);

#ifdef __cplusplus
}
#endif

#endif
