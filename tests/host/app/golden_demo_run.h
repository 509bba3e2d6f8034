#pragma once
// The runs of the built-in demo session with the real plug-in that several
// tests read, each made once (tests/host/support/shared_run.h): the golden
// run (its trace, contact sheet, GIF, frame files and .mp4), the demo into a
// .webm, the demo at one sample a pixel (its GIF and frame files), and the
// README's picture as `make docs` makes it.

#include <string>
#include <vector>

#include "tests/host/support/shared_run.h"

extern const SharedRunKind kGoldenDemoRun;
extern const SharedRunKind kDemoWebmRun;
extern const SharedRunKind kDemoOneSampleRun;
extern const SharedRunKind kDocsGifRun;
