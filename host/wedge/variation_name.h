#pragma once
// A variation's name, "unawareness=0.5,delay=3", made safe for a file name:
// it goes into output paths (`{wedge}`), tile files and shell command lines.

#include <string>

// Letters, digits and . _ = , + - stay; every other byte (a blank, '/', a
// quote, a byte above 127) becomes '_'. A name starting with '.' or '-'
// gets a leading '_', so that it is neither hidden nor read as an option.
std::string fileSafeName(const std::string& name);
