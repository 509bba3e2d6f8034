#ifndef JELLY_HOST_MODELER_OBSERVER_H
#define JELLY_HOST_MODELER_OBSERVER_H
/*
 * The host's side of libmodeler.so: an observer through which the host and
 * the tests see every primitive call, and a switch that turns drawing off.
 * Plug-ins see only boundary/modeler.h.
 */

#include "boundary/modeler.h"
#include "host/frame/modeler_call.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef void (*ModelerObserver)(const ModelerCall* call, void* user);

/* Installs (or with NULL removes) the one observer, called after every primitive. */
MODELER_API void modeler_set_observer(ModelerObserver observer, void* user);

/* When false the primitives only notify the observer and draw nothing
 * (diffuse_color still sets OpenGL's colour state, which draws nothing).
 * Default true. */
MODELER_API void modeler_set_drawing(int enabled);

#ifdef __cplusplus
}
#endif

#endif
