#pragma once
// How many variations run at once by default: the cores this process may
// run on (its affinity, so `taskset` and a batch system's allocation count),
// at least 1.

int machineCores();
