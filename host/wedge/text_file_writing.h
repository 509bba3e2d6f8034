#pragma once
// A small text file the wedge writes in one piece (a list of command lines,
// a batch script, the sheet's manifest): whole, or not there at all.

#include <string>

// False with `error` naming the file; a file that cannot be written whole is removed.
bool writeTextFile(const std::string& path, const std::string& text, std::string* error);
