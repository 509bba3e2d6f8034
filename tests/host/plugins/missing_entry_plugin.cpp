// A test plug-in without redraw_driver: the host must refuse it by name.

#include "boundary/host_boundary.h"

extern "C" {

JELLY_ENTRY_POINT void patchControl(AnyHostFn, AddSliderFn, AddButtonFn, AnyHostFn, GetSliderValueFn, AnyHostFn,
                                    GetButtonStateFn, GetAnimationTimeFn, AnyHostFn, AnyHostFn)
{}
JELLY_ENTRY_POINT void getExportModelName(char* name) { name[0] = '\0'; }
JELLY_ENTRY_POINT void assignID(int) {}
JELLY_ENTRY_POINT bool init(void) { return true; }

}  // extern "C"
