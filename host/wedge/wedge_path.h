#pragma once
// `{wedge}` in an output path: replaced by each variation's name, so each
// variation writes files of its own.

#include <string>

constexpr const char* kWedgePlaceholder = "{wedge}";

bool holdsWedge(const std::string& path);

// `path` with every `{wedge}` replaced by `name`.
std::string withWedge(const std::string& path, const std::string& name);
