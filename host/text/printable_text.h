#pragma once
// Session text as it is shown in messages: bytes that would not print (control
// characters, bytes that are not well-formed UTF-8) are written \xNN, so a
// message stays one readable line whatever the session holds.

#include <string>

std::string printableText(const std::string& bytes);
