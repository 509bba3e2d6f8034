#pragma once

#include <cstdio>
#include <string>

// A line of the host's own on stderr, named as the host's.
inline void say(const std::string& line) { std::fprintf(stderr, "modeler-host: %s\n", line.c_str()); }
