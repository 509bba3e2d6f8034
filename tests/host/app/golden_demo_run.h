#pragma once
// The golden run: the built-in demo session with the real plug-in, its
// trace, contact sheet, GIF and frame files, made once for all the golden
// tests (tests/host/support/shared_run.h).

#include "tests/host/support/shared_run.h"

extern const SharedRunKind kGoldenDemoRun;
