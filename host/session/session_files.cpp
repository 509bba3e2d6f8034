#include "host/session/session_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

bool writeSessionFiles(const Session& session, const std::string& directory, std::string* error)
{
    for (const SessionFile& file : session.files) {
        const std::string path = directory + "/" + file.name;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr) {
            *error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
        const bool written = std::fwrite(file.text.data(), 1, file.text.size(), out) == file.text.size();
        const bool closed = std::fclose(out) == 0;
        if (!written || !closed) {
            *error = "cannot write " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}
