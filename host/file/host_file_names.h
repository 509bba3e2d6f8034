#pragma once
// The names the host gives the files it makes beside a user's: each begins
// ".modeler-host-" and holds a random part, so no user's file is taken for
// one and no one can make one ahead of the host; they are made exclusively
// (O_EXCL) all the same, and a name taken is drawn again.

#include <string>

// ".modeler-host-": the beginning of every name the host makes beside a
// user's file.
bool isHostFileName(const std::string& name);

// A new random part for a name: 16 letters and digits.
std::string randomNameTag();

// ".modeler-host-KIND.TAG.NAME", NAME cut to fit a folder's longest name.
std::string hostFileName(const std::string& kind, const std::string& tag, const std::string& name);

// Whether `entry` is a name hostFileName(kind, any tag, name) gives.
bool isHostFileNameFor(const std::string& entry, const std::string& kind, const std::string& name);
