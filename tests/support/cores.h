#pragma once
// How many cores this process may run on: its CPU affinity, as taskset or a
// container limits it (std::thread::hardware_concurrency counts the
// machine's), and at least 1. A test that keeps several runs going at once
// keeps this many, no more.

int coresAvailable();
