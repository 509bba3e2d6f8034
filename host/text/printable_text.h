#pragma once
// Session text as it is shown in messages: bytes that would not print (control
// characters, bytes that are not well-formed UTF-8) are written \xNN, so a
// message stays one readable line whatever the session holds.

#include <cstddef>
#include <string>

std::string printableText(const std::string& bytes);

// The most bytes of someone's text a message shows.
constexpr std::size_t kMaxExcerptBytes = 80;

// printableText of `bytes`, or, when they are longer than kMaxExcerptBytes,
// of their start (never cut inside a UTF-8 character), then "... (N bytes)":
// a message about a 16 MiB label stays one short line.
std::string printableExcerpt(const std::string& bytes);
