/*
 * Judges where a run would write before it writes there. checkOutputPaths asks the filesystem
 * about each output, gathers identities on the way, compares them with one another and with the
 * kept files, refuses dangling links, and pins the identities once all of that has passed.
 * checkNoOutputHeldOpen makes a later comparison, against the regular files this process has open.
 * The first check to fail ends the work and leaves its message in `error`. The overlap check and
 * frameFilesIn share one test of what a frame file is called.
 */
#include "host/output/output_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "host/file/checked_outputs.h"

namespace {

// Whether the host could make or replace `output`.
bool writable(const OutputPath& output, std::string* error)
{
    const std::string where = output.option + " " + output.path + ": ";
    struct stat info {};
    // stat follows links, so a link to an existing file is judged by that file, while a dangling
    // link counts as absent and goes on to the folder checks below.
    if (stat(output.opened.c_str(), &info) == 0) {
        if (output.folder && !S_ISDIR(info.st_mode)) {
            *error = where + "not a folder";
            return false;
        }
        if (!output.folder && S_ISDIR(info.st_mode)) {
            *error = where + "is a folder, not a file";
            return false;
        }
        // Making files in a folder takes search permission as well as write permission; replacing
        // a file's contents takes write permission alone.
        if (access(output.opened.c_str(), output.folder ? W_OK | X_OK : W_OK) != 0) {
            *error = where + "cannot write it: " + std::strerror(errno);
            return false;
        }
        return true;
    }
    // Through a dangling link the file is made where the link points.
    const std::string target = linkTarget(output.opened);
    const std::string folder = folderOf(target);
    // The message keeps the user's spelling of the folder, except through a link, where that
    // folder is not the one the file would land in.
    const std::string shown = target == output.opened ? folderOf(output.path) : folder;
    // A folder output that does not exist yet comes here too, so its parent must already be there:
    // only the last level may be missing.
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        *error = where + "no folder " + shown + " to write it in";
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        *error = where + "cannot write in " + shown + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

// Through a dangling link a file would be made where the link points, which
// no check of the run has seen: refused, as the standard tools refuse it.
bool notDangling(const OutputPath& output, std::string* error)
{
    struct stat info {};
    const std::string target = linkTarget(output.opened);
    // A target equal to the path means there is no link to follow, and a stat that succeeds means
    // the link leads to something; neither is dangling.
    if (target == output.opened || stat(output.opened.c_str(), &info) == 0) {
        return true;
    }
    char to[PATH_MAX];
    // readlink adds no terminator, so the text is built from the returned length. When it fails
    // (-1) the message falls back to the resolved target.
    const ssize_t length = readlink(output.opened.c_str(), to, sizeof to - 1);
    const std::string shown = length > 0 ? std::string(to, static_cast<std::size_t>(length)) : target;
    *error = output.option + " " + output.path + ": a symbolic link to " + shown +
             ", where no file is; the host does not write through a dangling link";
    return false;
}

// An output over a file the run reads or keeps, or over another output.
bool checkNoOverlap(const std::vector<OutputPath>& outputs, const std::vector<FileIdentity>& ids,
                    const std::vector<KeptFile>& kept, const std::vector<FileIdentity>& keptIds, std::string* error)
{
    // ids runs parallel to outputs, and keptIds to kept, so one index serves both lists of a pair.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const OutputPath& output = outputs[i];
        for (std::size_t k = 0; k < kept.size(); ++k) {
            if (sameFile(ids[i], keptIds[k])) {
                *error = output.option + " " + output.path + ": that is " + kept[k].what +
                         "; the run would overwrite it";
                return false;
            }
        }
        // Looking only at earlier outputs meets each pair once and spares an output from matching
        // itself: of three, the pairs are 1-0, 2-0 and 2-1. The later one is named as the fault.
        for (std::size_t j = 0; j < i; ++j) {
            if (sameFile(ids[i], ids[j])) {
                *error = output.option + " " + output.path + ": the same file as " + outputs[j].option + " " +
                         outputs[j].path + "; give each output its own";
                return false;
            }
        }
    }
    return true;
}

// The frames replace (and with --overwrite-frames first remove) every
// frame-NNNNN.png of their folder `f`, whatever else was meant to be there.
bool checkFrameNames(std::size_t f, const std::vector<OutputPath>& outputs, const std::vector<FileIdentity>& ids,
                     const std::vector<KeptFile>& kept, const std::vector<FileIdentity>& keptIds, std::string* error)
{
    const std::string where = outputs[f].option + " " + outputs[f].path;
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // The frame count plays no part: frame-99999.png in the folder is refused even for a run
        // of ten frames. Files in subfolders do not count.
        if (i != f && !outputs[i].folder && directlyIn(ids[i], ids[f]) && isFrameFileName(ids[i].name)) {
            *error = outputs[i].option + " " + outputs[i].path + ": a name " + where +
                     " writes; the frames would overwrite it";
            return false;
        }
    }
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (directlyIn(keptIds[k], ids[f]) && isFrameFileName(keptIds[k].name)) {
            *error = where + ": it would write over " + kept[k].what + " (" + keptIds[k].name +
                     "); pick another folder";
            return false;
        }
    }
    return true;
}

}  // namespace

bool checkOutputPaths(const std::vector<OutputPath>& outputs, const std::vector<KeptFile>& kept, std::string* error)
{
    std::vector<FileIdentity> ids;
    for (const OutputPath& output : outputs) {
        if (!writable(output, error)) {
            return false;
        }
        // A failing output returns before this, so the loop ends with exactly one identity per
        // output, at the same index.
        ids.push_back(fileIdentity(output.opened));
    }
    std::vector<FileIdentity> keptIds;
    keptIds.reserve(kept.size());
    for (const KeptFile& file : kept) {
        keptIds.push_back(fileIdentity(file.path));
    }
    if (!checkNoOverlap(outputs, ids, kept, keptIds, error)) {
        return false;
    }
    for (std::size_t f = 0; f < outputs.size(); ++f) {
        if (outputs[f].folder && !checkFrameNames(f, outputs, ids, kept, keptIds, error)) {
            return false;
        }
    }
    // Comes after the overlap checks, so a dangling link that also collides with another file is
    // reported as the collision.
    if (!std::all_of(outputs.begin(), outputs.end(), [&](const OutputPath& o) { return notDangling(o, error); })) {
        return false;
    }
    // The files opened later are these, or none.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        // Reached only when every check has passed; a refused run pins nothing.
        pinOutput(outputs[i].opened, ids[i]);
    }
    return true;
}

bool checkNoOutputHeldOpen(const std::vector<OutputPath>& outputs, std::string* error)
{
    // On Linux this folder lists the process's open descriptors, one entry named by number for
    // each.
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) {
        return true;  // no way to tell; the checks before loading still hold
    }
    std::vector<FileIdentity> held;
    // Reading the folder takes a descriptor of its own, which shows up in the listing and has to
    // be left out.
    const int listing = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        struct stat info {};
        // The entries "." and ".." yield no number and drop out at the first test. Standard input,
        // output and error are 0 to 2, and pipes, sockets and devices fail the regular file test.
        if (end == entry->d_name || *end != '\0' || fd <= STDERR_FILENO || fd == listing ||
            fstat(static_cast<int>(fd), &info) != 0 || !S_ISREG(info.st_mode)) {
            continue;
        }
        // An open descriptor has no path to go by here, so the identity is filled from the device
        // and inode that fstat gives.
        FileIdentity id;
        id.exists = true;
        id.device = info.st_dev;
        id.inode = info.st_ino;
        held.push_back(id);
    }
    closedir(dir);
    for (const OutputPath& output : outputs) {
        // The identity is taken anew rather than reused from checkOutputPaths, since a file absent
        // then may have been made in the meantime.
        const FileIdentity id = fileIdentity(output.opened);
        if (output.folder || !id.exists) {
            continue;  // a folder is written into, not over; a file not there yet is held by no one
        }
        for (const FileIdentity& file : held) {
            if (sameFile(id, file)) {
                *error = output.option + " " + output.path +
                         ": the plug-in holds that file open; the run would overwrite it";
                return false;
            }
        }
    }
    return true;
}

bool isFrameFileName(const std::string& name)
{
    // frame-, at least five digits, .png.
    const std::size_t digits = name.size() >= 15 ? name.size() - 10 : 0;
    // "frame-" and ".png" take 10 characters, so frame-00012.png, 15 long, has 5 left for digits.
    // Shorter names get 0 and stop at the first test, before name.size() - 4 could wrap below
    // zero.
    bool ours = digits >= 5 && name.compare(0, 6, "frame-") == 0 && name.compare(name.size() - 4, 4, ".png") == 0;
    for (std::size_t k = 6; ours && k < 6 + digits; ++k) {
        // isdigit is undefined for negative values, which a plain char can hold for non-ASCII
        // bytes; hence the cast.
        ours = std::isdigit(static_cast<unsigned char>(name[k])) != 0;
    }
    return ours;
}

std::vector<std::string> frameFilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        // A folder that cannot be opened, or is not there yet, gives the same empty list as one
        // without frames.
        return names;
    }
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (isFrameFileName(name)) {
            // Bare names without the folder, in the order readdir returns them, which is not
            // sorted.
            names.push_back(name);
        }
    }
    closedir(dir);
    return names;
}
