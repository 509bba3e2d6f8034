#pragma once
// PNG files through libpng: the host writes its screenshots, per-frame
// pictures and contact sheets as opaque RGB; reading is for checking them.

#include <string>
#include <vector>

#include "host/output/image.h"

// Writes `image` (alpha dropped). False with `error` naming the file.
bool writePng(const std::string& path, const Image& image, std::string* error);

// Encodes `image` into `bytes` in memory (for measuring the cost of encoding).
bool encodePng(const Image& image, std::vector<unsigned char>* bytes, std::string* error);

// Reads any PNG into RGBA. False with `error` naming the file.
bool readPng(const std::string& path, Image* image, std::string* error);
