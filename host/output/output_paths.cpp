#include "host/output/output_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cerrno>
#include <cstring>

namespace {

struct Identity {
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;  // empty when the file exists; else its name in the folder above

    bool operator==(const Identity& other) const
    {
        return known && other.known && device == other.device && inode == other.inode && name == other.name;
    }
};

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameIn(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Identity identityOf(const std::string& path)
{
    Identity id;
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        id.known = true;
    } else if (stat(folderOf(path).c_str(), &info) == 0) {
        id.known = true;
        id.name = nameIn(path);
    }
    id.device = info.st_dev;
    id.inode = info.st_ino;
    return id;
}

// Whether the host could make or replace `output`.
bool writable(const OutputPath& output, std::string* error)
{
    const std::string where = output.option + " " + output.path + ": ";
    struct stat info {};
    if (stat(output.opened.c_str(), &info) == 0) {
        if (output.folder && !S_ISDIR(info.st_mode)) {
            *error = where + "not a folder";
            return false;
        }
        if (!output.folder && S_ISDIR(info.st_mode)) {
            *error = where + "is a folder, not a file";
            return false;
        }
        if (access(output.opened.c_str(), output.folder ? W_OK | X_OK : W_OK) != 0) {
            *error = where + "cannot write it: " + std::strerror(errno);
            return false;
        }
        return true;
    }
    const std::string folder = folderOf(output.opened);
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *error = where + "no folder " + folderOf(output.path) + " to write it in";
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        *error = where + "cannot write in " + folderOf(output.path) + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool checkOutputPaths(const std::vector<OutputPath>& outputs, const std::vector<KeptFile>& kept, std::string* error)
{
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const OutputPath& output = outputs[i];
        if (!writable(output, error)) {
            return false;
        }
        const Identity id = identityOf(output.opened);
        for (const KeptFile& file : kept) {
            if (id == identityOf(file.path)) {
                *error = output.option + " " + output.path + ": that is " + file.what + "; the run would overwrite it";
                return false;
            }
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (id == identityOf(outputs[j].opened)) {
                *error = output.option + " " + output.path + ": the same file as " + outputs[j].option + " " +
                         outputs[j].path + "; give each output its own";
                return false;
            }
        }
    }
    return true;
}

bool checkNoOutputHeldOpen(const std::vector<OutputPath>& outputs, std::string* error)
{
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return true;  // no way to tell; the checks before loading still hold
    }
    std::vector<Identity> held;
    const int listing = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        struct stat info {};
        if (end == entry->d_name || *end != '\0' || fd <= STDERR_FILENO || fd == listing ||
            fstat(static_cast<int>(fd), &info) != 0 || !S_ISREG(info.st_mode)) {
            continue;
        }
        Identity id;
        id.known = true;
        id.device = info.st_dev;
        id.inode = info.st_ino;
        held.push_back(id);
    }
    closedir(dir);
    for (const OutputPath& output : outputs) {
        const Identity id = identityOf(output.opened);
        if (output.folder || !id.name.empty()) {
            continue;  // a folder is written into, not over; a file not there yet is held by no one
        }
        for (const Identity& file : held) {
            if (id == file) {
                *error = output.option + " " + output.path +
                         ": the plug-in holds that file open; the run would overwrite it";
                return false;
            }
        }
    }
    return true;
}

std::vector<std::string> frameFilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // frame-, at least five digits, .png: the names --frames-dir writes.
        const std::size_t digits = name.size() >= 15 ? name.size() - 10 : 0;
        bool ours = digits >= 5 && name.compare(0, 6, "frame-") == 0 && name.compare(name.size() - 4, 4, ".png") == 0;
        for (std::size_t k = 6; ours && k < 6 + digits; ++k) {
            ours = std::isdigit(static_cast<unsigned char>(name[k])) != 0;
        }
        if (ours) {
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}
