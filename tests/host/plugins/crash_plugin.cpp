// A test plug-in that crashes in the entry point named by $CRASH_IN
// (patchControl, getExportModelName, assignID, init or redraw_driver) with
// the signal named by $CRASH_SIGNAL (SEGV, the default, or FPE), and
// otherwise does nothing.

#include <signal.h>

#include <cstdlib>
#include <cstring>

#include "boundary/host_boundary.h"

namespace {

void crashIf(const char* entryPoint)
{
    const char* chosen = std::getenv("CRASH_IN");
    if (chosen != nullptr && std::strcmp(chosen, entryPoint) == 0) {
        const char* kind = std::getenv("CRASH_SIGNAL");
        raise(kind != nullptr && std::strcmp(kind, "FPE") == 0 ? SIGFPE : SIGSEGV);
    }
}

}  // namespace

extern "C" {

JELLY_ENTRY_POINT void patchControl(AnyHostFn, AddSliderFn, AddButtonFn, AnyHostFn, GetSliderValueFn, AnyHostFn,
                                    GetButtonStateFn, GetAnimationTimeFn, AnyHostFn, AnyHostFn)
{
    crashIf("patchControl");
}

JELLY_ENTRY_POINT void getExportModelName(char* name)
{
    crashIf("getExportModelName");
    std::strcpy(name, "crash");
}

JELLY_ENTRY_POINT void assignID(int) { crashIf("assignID"); }

JELLY_ENTRY_POINT bool init(void)
{
    crashIf("init");
    return true;
}

JELLY_ENTRY_POINT void redraw_driver(int, int) { crashIf("redraw_driver"); }

}  // extern "C"
