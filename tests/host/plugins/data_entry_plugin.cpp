// A test plug-in whose `init` is a variable, not a function: a host that
// called it would jump into data. The other four entry points are functions.
// It cannot include the boundary header, which declares init a function.

#include <cstring>

using Callback = void (*)();

#define EXPORTED __attribute__((visibility("default")))

extern "C" {

EXPORTED void patchControl(Callback, Callback, Callback, Callback, Callback, Callback, Callback, Callback, Callback,
                           Callback)
{}

EXPORTED void getExportModelName(char* name) { std::strcpy(name, "data"); }

EXPORTED void assignID(int) {}

EXPORTED void redraw_driver(int, int) {}

EXPORTED int init = 4;

}  // extern "C"
