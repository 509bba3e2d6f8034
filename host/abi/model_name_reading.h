#pragma once
// Asking the plug-in for its model's name. getExportModelName writes into a
// buffer of JELLY_MODEL_NAME_BYTES (the boundary header's constant) with no
// way to learn its size, so the host checks what came back: the buffer
// ends at a page the plug-in may not touch, and a write past its end stops
// there and is refused like a name with no terminating zero, whatever its
// length (300 bytes or 64 KiB alike). No byte past the buffer is written to
// the host's own memory.

#include <string>

#include "boundary/host_boundary.h"

// Calls `getExportModelName` once. False with `error` (naming the entry
// point) when it wrote past the buffer or left the name unterminated.
bool readModelName(GetExportModelNameFn getExportModelName, std::string* name, std::string* error);
