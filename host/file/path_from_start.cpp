/*
 * Prefixes a relative path with a given folder and names the current one; empty and absolute paths
 * come back unchanged.
 */
#include "host/file/path_from_start.h"

#include <unistd.h>

#include <climits>

std::string currentDirectory()
{
    char path[PATH_MAX];
    return getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string(".");
}

std::string pathFromStart(const std::string& start, const std::string& path)
{
    if (path.empty() || path[0] == '/') {
        return path;
    }
    return start + "/" + path;
}
