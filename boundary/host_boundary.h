#ifndef JELLY_PLUGIN_HOST_BOUNDARY_H
#define JELLY_PLUGIN_HOST_BOUNDARY_H
/*
 * The boundary between a modeler host and a model plug-in.
 *
 * A host loads the plug-in as a shared library and finds these five entry
 * points by their plain names with dlsym. The calls it must make, in order:
 *
 *   1. patchControl(...)      once, before init: hands over ten callbacks.
 *   2. getExportModelName(b)  any time: writes the model's display name and its
 *                             terminating zero into b, at most
 *                             JELLY_MODEL_NAME_BYTES bytes in all. Our plug-in
 *                             writes the 7 bytes of "spring".
 *   3. assignID(id)           any time: the model id the plug-in passes back on
 *                             every control read.
 *   4. init()                 once, after patchControl: registers the controls
 *                             (only from here), builds the model; returns true.
 *                             A second call does nothing and returns true.
 *   5. redraw_driver(id, x)   on every repaint, on the host's drawing thread,
 *                             with the host's OpenGL context current and its
 *                             projection matrix set. Stores id as the model id,
 *                             then draws one frame. The plug-in selects the
 *                             modelview matrix, replaces it, and leaves it
 *                             changed. x is ignored. Before init it only
 *                             stores the id.
 *
 * Callbacks, by argument position of patchControl: 2 add slider, 3 add button,
 * 5 slider value, 7 button state, 8 animation time. Arguments 1, 4, 6, 9 and
 * 10 are stored and never called. No entry point reports errors, and none
 * lets a C++ exception out.
 */

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

/* The size of the buffer a host hands to getExportModelName. */
#define JELLY_MODEL_NAME_BYTES 256

typedef void (*AnyHostFn)(void);
typedef void (*AddSliderFn)(int id, const char *label, float min, float max, float step, float initial);
typedef void (*AddButtonFn)(int id, const char *label, int zero);
/* The control's current value, read by model id and control id. */
typedef double (*GetSliderValueFn)(int modelId, int controlId);
/* true while the button counts as pressed. */
typedef bool (*GetButtonStateFn)(int modelId, int controlId);
/* Constant while the host's animation stands still, growing while it plays. */
typedef double (*GetAnimationTimeFn)(void);

typedef void (*PatchControlFn)(AnyHostFn, AddSliderFn, AddButtonFn, AnyHostFn, GetSliderValueFn, AnyHostFn,
                               GetButtonStateFn, GetAnimationTimeFn, AnyHostFn, AnyHostFn);
typedef void (*GetExportModelNameFn)(char *name);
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
JELLY_ENTRY_POINT void getExportModelName(char *name);
JELLY_ENTRY_POINT void assignID(int id);
JELLY_ENTRY_POINT bool init(void);
JELLY_ENTRY_POINT void redraw_driver(int id, int unused);

#ifdef __cplusplus
}
#endif

#endif
