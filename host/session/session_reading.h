#pragma once
// Reading a session's text before it is parsed: from a file or stdin, never
// from a folder, and never more than any session needs.

#include <cstddef>
#include <string>

// Larger than any session written by hand or by a program; /dev/zero or a
// runaway generator stops here instead of filling memory.
constexpr std::size_t kMaxSessionBytes = 16u << 20;

// The whole text of the session at `path` ("-": stdin). False with `error`,
// "session NAME: message", when it cannot be read, is a folder, or holds more
// than kMaxSessionBytes.
bool readSessionText(const std::string& path, std::string* text, std::string* error);
