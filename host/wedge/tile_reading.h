#pragma once
// A variation's picture read back from its PNG file, for the wedge sheet.

#include <string>

#include "host/frame/image.h"

// False with `error` naming the file when it is missing or not a PNG.
bool readTile(const std::string& path, Image* image, std::string* error);
