#pragma once

#include <string>

// A parse that fails: `message` becomes the error, and the parse says false.
inline bool fail(std::string* error, const std::string& message)
{
    *error = message;
    return false;
}
