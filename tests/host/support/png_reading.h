#pragma once
// Reading back the PNG files the host writes, to check their pixels.

#include <string>

#include "host/frame/image.h"

// Reads any PNG into RGBA. False with `error` naming the file.
bool readPng(const std::string& path, Image* image, std::string* error);
