#pragma once
// What each output's path named when the run checked it (file_identity.h:
// the file there, or the folder and name it would be made under), so that
// the file opened for it later is the file checked, not one a symbolic link
// swapped in since points to. A path with none pinned is opened without
// following a link at its end.

#include <string>

#include "host/file/file_identity.h"

void pinOutput(const std::string& path, const FileIdentity& checked);
// The identity pinned for `path`, let go of: each output file is opened
// once, and a run of ten million frame files keeps none of them. False
// when `path` has none.
bool takePinnedOutput(const std::string& path, FileIdentity* checked);
