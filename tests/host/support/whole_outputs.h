#pragma once
// What an ended run left, read the way a user would find it: how many frames
// a GIF or a trace holds whole, and waiting for a plug-in's frame log.

#include <cstddef>
#include <string>

// The GIF's frames, -1 when it cannot be read or has no trailer.
int wholeGifFrames(const std::string& path);

// The frames the trace holds, each row whole; -1 when a row is cut.
int wholeTraceFrames(const std::string& path);

// Waits (up to 30 s) until the file at `path` has `count` lines.
void waitForLines(const std::string& path, std::size_t count);
