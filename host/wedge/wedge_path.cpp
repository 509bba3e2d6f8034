/*
 * Finds the placeholder in an output path and builds a new string with each occurrence swapped for
 * a name.
 */
#include "host/wedge/wedge_path.h"

bool holdsWedge(const std::string& path) { return path.find(kWedgePlaceholder) != std::string::npos; }

std::string withWedge(const std::string& path, const std::string& name)
{
    const std::string placeholder = kWedgePlaceholder;
    std::string result;
    std::size_t start = 0;
    for (std::size_t at = path.find(placeholder); at != std::string::npos; at = path.find(placeholder, start)) {
        result += path.substr(start, at - start) + name;
        // The search resumes past the placeholder in the source path, so a name that itself
        // contains the placeholder is not expanded again.
        start = at + placeholder.size();
    }
    return result + path.substr(start);
}
