#ifndef JELLY_PLUGIN_HOST_BOUNDARY_H
#define JELLY_PLUGIN_HOST_BOUNDARY_H
/*
 * The boundary between a modeler host and a model plug-in: a plain C ABI.
 *
 * A plug-in is a shared library that defines the five entry points below
 * with these plain names (C linkage), and may define the version object
 * jellyBoundaryVersion. The host loads it with dlopen(RTLD_NOW |
 * RTLD_LOCAL), after its drawing library libmodeler.so (boundary/modeler.h)
 * has been loaded RTLD_GLOBAL, reads the version object when there is one,
 * and finds the entry points with dlsym; a library that lacks one, or
 * declares a version the host does not speak, is refused (exit 2).
 *
 * Each declaration below carries its own contract, led by a tag saying on
 * which thread and when it may be called:
 *   [drawing thread]   the host's one thread that calls the plug-in: entry
 *                      points are called there, never two at once, and a
 *                      callback may be called only there, from inside an
 *                      entry point (callbacks are not reentrant and not
 *                      thread-safe);
 *   [once, ...]        how often the host calls it, and after what;
 *   [... only]         the only entry points a callback may be called from;
 *   [never called]     data the host reads, or a callback never to call.
 * No entry point reports errors, and none may let a C++ exception or a
 * longjmp out.
 *
 * Versions: JELLY_BOUNDARY_VERSION_MAJOR.MINOR. Before 1.0 a plug-in built
 * against one minor version works with hosts of that minor version only;
 * from 1.0 on, with hosts of the same major version and the same minor
 * version or a later one.
 */

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

/* bool is C99's _Bool (C++'s bool, the same byte). GCC and Clang know it in
 * their C89 modes too, as an extension: marked as one there, the header
 * compiles clean under -std=c89 -pedantic. */
#if !defined(__cplusplus) && (!defined(__STDC_VERSION__) || __STDC_VERSION__ < 199901L)
#define JELLY_C99_BOOL __extension__
#else
#define JELLY_C99_BOOL
#endif

/* The boundary's version. */
#define JELLY_BOUNDARY_VERSION_MAJOR 0
#define JELLY_BOUNDARY_VERSION_MINOR 5

/* The size of the buffer a host hands to getExportModelName. */
#define JELLY_MODEL_NAME_BYTES 256

/* Callbacks, handed over by patchControl in this argument order:
 * 1 AnyHostFn, 2 AddSliderFn, 3 AddButtonFn, 4 AnyHostFn, 5 GetSliderValueFn,
 * 6 AnyHostFn, 7 GetButtonStateFn, 8 GetAnimationTimeFn, 9 AnyHostFn,
 * 10 AnyHostFn. */

/* [never called] Callbacks 1, 4, 6, 9 and 10 are reserved: keep them or drop
 * them, never call them (a call is reported, and the run ends with exit
 * status 3). */
typedef void (*AnyHostFn)(void);

/* [drawing thread, init only] Callback 2: registers a slider.
 * Sliders and buttons share one id space: any int, each used once (a second
 * control with a used id is refused with a warning; the first stands).
 * label is a zero-terminated string the host copies during the call; a null
 * label is taken as "" with a warning. min, max and initial are taken as
 * they are: a range given max first works either way round, an initial
 * value outside the range stands until the user moves the slider, a value
 * that is not finite is warned about (the slider then starts at the low
 * end). step is a hint for the panel's slider only: values are not rounded
 * to it. A registration outside init is taken, with a warning. */
typedef void (*AddSliderFn)(int id, const char* label, float min, float max, float step, float initial);

/* [drawing thread, init only] Callback 3: registers a button, in the id
 * space and with the label rules of AddSliderFn. zero is reserved: pass 0. */
typedef void (*AddButtonFn)(int id, const char* label, int zero);

/* [drawing thread, any entry point after patchControl] Callback 5: the slider's current
 * value, read by the assigned model id and the control's id. A read of an id
 * nobody registered, or of a button, answers 0 with a warning. */
typedef double (*GetSliderValueFn)(int modelId, int controlId);

/* [drawing thread, any entry point after patchControl] Callback 7: true while the button
 * is held pressed (by the user or the host's session). A read of an id
 * nobody registered, or of a slider, answers false with a warning. */
JELLY_C99_BOOL typedef bool (*GetButtonStateFn)(int modelId, int controlId);

/* [drawing thread, any entry point after patchControl] Callback 8: the host's animation
 * time in seconds, the same for the whole frame: constant while its
 * animation stands still, growing by one fixed step a frame while it plays,
 * 0 again after a rewind. */
typedef double (*GetAnimationTimeFn)(void);

typedef void (*PatchControlFn)(AnyHostFn, AddSliderFn, AddButtonFn, AnyHostFn, GetSliderValueFn, AnyHostFn,
                               GetButtonStateFn, GetAnimationTimeFn, AnyHostFn, AnyHostFn);
typedef void (*GetExportModelNameFn)(char* name);
typedef void (*AssignIdFn)(int id);
JELLY_C99_BOOL typedef bool (*InitFn)(void);
typedef void (*RedrawDriverFn)(int id, int unused);

#if defined(JELLY_BUILDING_PLUGIN)
#define JELLY_ENTRY_POINT __attribute__((visibility("default")))
#else
#define JELLY_ENTRY_POINT
#endif

/* The entry points, in the order the host calls them. */

/* [drawing thread, once, first] Hands over the ten host callbacks (above);
 * they stay valid until the library is unloaded. Keep them; call none of
 * them here. */
JELLY_ENTRY_POINT void patchControl(AnyHostFn, AddSliderFn, AddButtonFn, AnyHostFn, GetSliderValueFn, AnyHostFn,
                                    GetButtonStateFn, GetAnimationTimeFn, AnyHostFn, AnyHostFn);

/* [drawing thread, once, after patchControl] name points to
 * JELLY_MODEL_NAME_BYTES (256) zero-filled bytes the host owns, valid for
 * this call only. Write the model's display name and its terminating zero,
 * at most JELLY_MODEL_NAME_BYTES bytes in all. A name written past the
 * buffer, or left without its zero, refuses the plug-in: the host stops
 * with exit status 2 before init. */
JELLY_ENTRY_POINT void getExportModelName(char* name);

/* [drawing thread, once, after getExportModelName] The model id the plug-in
 * passes back on every control read (the host gives 1). */
JELLY_ENTRY_POINT void assignID(int id);

/* [drawing thread, once, after assignID, OpenGL context current] Registers
 * the controls (only here) and builds the model; returns true when the
 * model can be drawn. When it returns false the host draws no frame and
 * stops with exit status 2. Draw nothing here: a drawing primitive called
 * outside redraw_driver draws into no frame, and the host warns once. */
JELLY_C99_BOOL JELLY_ENTRY_POINT bool init(void);

/* [drawing thread, once per frame, after init, OpenGL context current]
 * Draws one frame; id is the assigned model id, unused is 0. Before the
 * first frame the host may call it once more, with
 * glRenderMode(GL_FEEDBACK), to measure the scene for its fitted view: that
 * repaint ticks no clock and shows nothing; draw the same way.
 *
 * The OpenGL state at every call (a compatibility context):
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
 * warns once for each error it finds. */
JELLY_ENTRY_POINT void redraw_driver(int id, int unused);

/* The boundary version a plug-in was built against, as it declares it. */
typedef struct JellyBoundaryVersion {
    int majorVersion;
    int minorVersion;
} JellyBoundaryVersion;

/* [never called; optional, read at load before any entry point] The version
 * object a plug-in may export: a constant JellyBoundaryVersion. When it is
 * there the host reads it before it calls anything, and refuses a plug-in
 * declaring a version it does not speak (see Versions above), as it refuses
 * one that does not load; a plug-in without it loads as it would anyway.
 * JELLY_DEFINE_BOUNDARY_VERSION defines it with this header's version. */
JELLY_ENTRY_POINT extern const JellyBoundaryVersion jellyBoundaryVersion;

/* The version object's definition, once in one source file of the plug-in,
 * at file scope (outside any namespace), followed by a semicolon:
 *     JELLY_DEFINE_BOUNDARY_VERSION;
 * The declaration above gives it C linkage and, in C++, external linkage. */
#define JELLY_DEFINE_BOUNDARY_VERSION                                                                                  \
    const JellyBoundaryVersion jellyBoundaryVersion = {JELLY_BOUNDARY_VERSION_MAJOR, JELLY_BOUNDARY_VERSION_MINOR}

#ifdef __cplusplus
}
#endif

#endif
