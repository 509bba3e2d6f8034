/*
 * Reads the /proc/self/exe link and cuts the folder from its target.
 */
#include "host/app/executable_path.h"

#include <unistd.h>

#include <climits>

std::string executablePath()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return "";
    }
    // readlink writes no terminating zero; the byte held back from its size leaves room.
    path[length] = '\0';
    return path;
}

std::string executableDirectory()
{
    const std::string path = executablePath();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}
