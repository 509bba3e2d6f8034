#pragma once
// PNG files: the host writes its screenshots, per-frame pictures and contact
// sheets as opaque RGB.

#include <string>

#include "host/frame/image.h"

// Writes `image` (alpha dropped). False with `error` naming the file; a
// picture that cannot be encoded or written whole leaves no file behind
// (when even its removal fails, `error` says the file is left incomplete).
bool writePng(const std::string& path, const Image& image, std::string* error);
