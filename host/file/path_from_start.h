#pragma once
// Paths as the user gave them: taken from the folder the host started in,
// even once the run has moved into its work folder.

#include <string>

// The process's current folder ("." when it cannot be named).
std::string currentDirectory();

// `path` as given by a user who was in `start`.
std::string pathFromStart(const std::string& start, const std::string& path);
