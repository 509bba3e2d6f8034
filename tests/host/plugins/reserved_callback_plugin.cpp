// A test plug-in that breaks the boundary: its init calls callback 4 and its
// frames call callback 9, both of which are reserved and never to be called.

#include "boundary/host_boundary.h"

namespace {
AnyHostFn reserved4 = nullptr;
AnyHostFn reserved9 = nullptr;
}  // namespace

extern "C" {

JELLY_ENTRY_POINT void patchControl(AnyHostFn, AddSliderFn, AddButtonFn, AnyHostFn fourth, GetSliderValueFn, AnyHostFn,
                                    GetButtonStateFn, GetAnimationTimeFn, AnyHostFn ninth, AnyHostFn)
{
    reserved4 = fourth;
    reserved9 = ninth;
}
JELLY_ENTRY_POINT void getExportModelName(char* name)
{
    name[0] = 'x';
    name[1] = '\0';
}
JELLY_ENTRY_POINT void assignID(int) {}
JELLY_ENTRY_POINT bool init(void)
{
    reserved4();
    return true;
}
JELLY_ENTRY_POINT void redraw_driver(int, int) { reserved9(); }

}  // extern "C"
