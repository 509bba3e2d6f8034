#include "host/session/demo_session.h"

const char* demoSessionText()
{
    return R"session(# The built-in demo. Three waypoints on the platform and a fourth past its
# right edge (scene x = 1.5) are placed and saved; then the animation plays:
# the creature hops toward the viewer, then twice to the right, hovers past
# the edge with wide eyes and falls, stunned. Scene z is "start(Z)" - 20.
# The waypoint file starts empty.
file temp.txt
# hover for trunc(50 * 0.5 * 2) = 50 frames before the fall
set unawareness 0.5
set delay 2
edit 20
set "start(X)" -4.5
set "start(Z)" -8
edit 10
click save
set "start(X)" -3
set "start(Z)" -1.5
edit 10
click save
set "start(X)" 0.5
set "start(Z)" -1.5
edit 10
click save
set "start(X)" 4.5
set "start(Z)" -1.5
edit 10
click save
# ends one second into the fall, still in view
play 11.6s
)session";
}
