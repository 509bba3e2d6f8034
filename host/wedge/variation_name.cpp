/*
 * Makes a name fit for a file by checking it byte by byte against a short set of kept characters.
 */
#include "host/wedge/variation_name.h"

namespace {

bool keeps(unsigned char c)
{
    const bool letterOrDigit = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return letterOrDigit || c == '.' || c == '_' || c == '=' || c == ',' || c == '+' || c == '-';
}

}  // namespace

std::string fileSafeName(const std::string& name)
{
    std::string safe;
    if (!name.empty() && (name[0] == '.' || name[0] == '-')) {
        safe += '_';
    }
    for (const char c : name) {
        // Different names can come out the same: "a/b" and "a b" both give "a_b".
        safe += keeps(static_cast<unsigned char>(c)) ? c : '_';
    }
    return safe;
}
