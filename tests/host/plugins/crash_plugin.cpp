// A test plug-in that crashes in the entry point named by $CRASH_IN
// (patchControl, getExportModelName, assignID, init or redraw_driver) with
// the signal named by $CRASH_SIGNAL (SEGV, the default, FPE, ABRT, or INT,
// which asks the host to stop rather than crashing it), after $CRASH_AFTER
// calls of it that return (0 by default), and otherwise does nothing.

#include <signal.h>

#include <cstdlib>
#include <cstring>

#include "boundary/host_boundary.h"

namespace {

int signalNamed(const char* name)
{
    if (name == nullptr) {
        return SIGSEGV;
    }
    return std::strcmp(name, "FPE") == 0    ? SIGFPE
           : std::strcmp(name, "ABRT") == 0 ? SIGABRT
           : std::strcmp(name, "INT") == 0  ? SIGINT
                                            : SIGSEGV;
}

void crashIf(const char* entryPoint)
{
    const char* chosen = std::getenv("CRASH_IN");
    if (chosen == nullptr || std::strcmp(chosen, entryPoint) != 0) {
        return;
    }
    static long calls = 0;
    const char* after = std::getenv("CRASH_AFTER");
    if (calls++ == (after != nullptr ? std::atol(after) : 0)) {
        raise(signalNamed(std::getenv("CRASH_SIGNAL")));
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
