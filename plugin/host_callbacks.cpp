/*
 * Storage for the host state that patchControl, assignID and redraw_driver overwrite.
 */
#include "plugin/host_callbacks.h"

HostCallbacks hostCallbacks;
int modelId = 0;
