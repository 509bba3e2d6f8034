/*
 * Takes the size of the process's affinity mask or, if that call fails, the machine's thread
 * count, which may be reported as 0.
 */
#include "tests/support/cores.h"

#include <sched.h>

#include <thread>

int coresAvailable()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
        return CPU_COUNT(&allowed) > 0 ? CPU_COUNT(&allowed) : 1;
    }
    const unsigned machine = std::thread::hardware_concurrency();
    return machine > 0 ? static_cast<int>(machine) : 1;
}
