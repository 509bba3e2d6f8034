#pragma once
// Where a check is, told to the process that waits for it: the entry point
// about to be called and the frame, so that a check that crashes or hangs
// is reported at the place it did. A plain write of one short line to a
// pipe, so it survives whatever the plug-in does next.

// The pipe to write to; -1 (the default) reports nothing, as in-process.
void setProgressChannel(int fd);

// "redraw_driver" at frame 12 (frame -1: before the first frame); `context`
// says more ("seed 3"), or is empty.
void reportProgress(const char* entryPoint, int frame, const char* context = "");
