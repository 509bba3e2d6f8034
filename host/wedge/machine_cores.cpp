/*
 * Counts the cores in this process's affinity mask, else the processors online, else answers 1.
 */
#include "host/wedge/machine_cores.h"

#include <sched.h>
#include <unistd.h>

int machineCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
        return CPU_COUNT(&set);
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}
