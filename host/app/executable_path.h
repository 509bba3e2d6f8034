#pragma once
// Where the running modeler-host is: the plug-in and the drawing library
// built with it are found from there, and a wedge's variations run it again.

#include <string>

// The executable's absolute path, or "" when the system does not say.
std::string executablePath();

// Its folder, or "." when the system does not say.
std::string executableDirectory();
